wy_bench(physics_bench DEPS wy_physics)
