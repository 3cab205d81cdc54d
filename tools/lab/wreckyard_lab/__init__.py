"""The balance lab: plan, run and merge seeded headless playthroughs of the game."""
