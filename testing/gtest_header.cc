// The translation unit that the precompiled GoogleTest header of the tests is built for.
