/* A bitbase library as other authors write them: the two entry points and
   nothing else (no count of the table files it found), answering 1234 for
   every position once loaded. */
#define STUB_EXPORT __attribute__((visibility("default")))

static int loaded = 0;

STUB_EXPORT void load_egbb_5men(const char* path, int cache_size, int load_mode) {
  (void)path;
  (void)cache_size;
  (void)load_mode;
  loaded = 1;
}

STUB_EXPORT int probe_egbb_5men(int side, int white_king, int black_king, int piece_1, int square_1,
                                int piece_2, int square_2, int piece_3, int square_3) {
  (void)side, (void)white_king, (void)black_king, (void)piece_1, (void)square_1;
  (void)piece_2, (void)square_2, (void)piece_3, (void)square_3;
  return loaded ? 1234 : 99999;
}
