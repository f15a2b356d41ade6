/* A library that holds only resources. */
int zavres_test_module = 1;
