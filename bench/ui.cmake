wy_bench(ui_bench DEPS wy_app wy_render_ui)
