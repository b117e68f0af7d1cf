// Benchmarks of the configuration store.
