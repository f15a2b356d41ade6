/* A library that holds only resources. */
int zavres_formimages_module = 1;
