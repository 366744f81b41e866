// The source that the test programs' precompiled headers are made from; as a program, it runs
// no test.
