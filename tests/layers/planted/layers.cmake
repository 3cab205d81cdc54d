# Two layers; the high one declares the low one and never includes it.
set(WY_LAYERS low high)
set(WY_LIBRARIES wy_high)
set(WY_LIB_wy_high_FOLDER high)
set(WY_LIB_wy_high_DEPS low)
