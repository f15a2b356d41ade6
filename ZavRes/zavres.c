/* The resource module holds only its bitmaps (the section .rsrc); this is its one symbol. */
int zavres_module;
