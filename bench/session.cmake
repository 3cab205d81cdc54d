wy_bench(level_bench DEPS wy_app)
