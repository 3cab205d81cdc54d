wy_bench(prefs_bench DEPS wy_platform)
