// A library for the module loader's tests: one export to find, and state that shows
// whether two loads gave the same copy.
#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))

static int s_calls = 0;

SAMPLE_EXPORT int sampleAnswer()
{
    return 42;
}

SAMPLE_EXPORT int sampleCalls()
{
    return ++s_calls;
}
