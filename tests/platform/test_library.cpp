// Loaded by the Library tests.
extern "C" int ZelTestAnswer() { return 42; }
