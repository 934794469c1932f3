import fc from 'fast-check';

// Property tests explore with a new seed on every run. A run that must repeat exactly (the test
// command CI calls) names its seed in FAST_CHECK_SEED; a failure's report names the seed either
// way, so any counterexample can be replayed.
const seed = Number(process.env.FAST_CHECK_SEED);
if (process.env.FAST_CHECK_SEED && Number.isSafeInteger(seed)) fc.configureGlobal({ seed });
