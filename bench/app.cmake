wy_bench(startup_bench)
target_compile_definitions(bench_startup_bench PRIVATE WY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
  WY_GAME_BINARY="$<TARGET_FILE:wreckyard>")
add_dependencies(bench_startup_bench wreckyard)
