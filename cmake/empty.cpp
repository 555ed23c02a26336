// Stands in for a subsystem that has no code yet.
