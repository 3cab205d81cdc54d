wy_bench(runtime_bench DEPS wy_util)
