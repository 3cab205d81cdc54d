wy_bench(render_bench DEPS wy_app)
