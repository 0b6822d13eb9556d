// The object that carries the tests' precompiled headers; it holds nothing.
