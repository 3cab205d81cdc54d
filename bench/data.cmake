wy_bench(save_graph_bench DEPS wy_data)
target_compile_definitions(bench_save_graph_bench PRIVATE WY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
