// A library that exists only to carry resources for the tests.
extern "C" __attribute__((visibility("default"))) int rsrcSampleAnswer()
{
    return 42;
}
