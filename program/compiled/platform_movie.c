/* The platform layer's sound level of the playing movie: SetSoundVolume hands the level to the
 * movie player, which scales it by the image's volume factor for each of the movie's tracks. */
typedef unsigned int u32;

void x_VideoKitSetTrackLevel(u32 movie, u32 id, int level);

extern u32 v_openMovie;
extern const float L_kMovieVolumeFactor;

__attribute__((noinline)) void in_SetMovieVolume(float level) {
  const int v = (int)(level * L_kMovieVolumeFactor);
  for (u32 id = 0; id < 6; ++id) x_VideoKitSetTrackLevel(v_openMovie, id, v);
}

void at_13FDB4(float level) { in_SetMovieVolume(level); }

/* PlayMovieByName: the movie's path from the image's format, the words that point at its folder
 * and ending, and the name cut to the movie name's limit. */
int call_1620E6(char *out, const char *format, ...); /* sprintf */
void x_SettleStreaming(void);
void x_ReleaseAllTextures(void);
void x_ControlPlayMovie(const char *path);
extern unsigned char v_moviePreparingA, v_moviePreparingB;
extern const char L_kMoviePathFormat[];
extern const char *const L_kMoviePathFirstWord, *const L_kMoviePathSecondWord;

void at_13FEA9(const char *name) {
  char path[128], cut[40];
  x_SettleStreaming();
  x_ReleaseAllTextures();
  u32 n = 0;
  for (; n < 39 && name[n]; ++n) cut[n] = name[n];
  cut[n] = 0;
  call_1620E6(path, L_kMoviePathFormat, L_kMoviePathSecondWord, cut, L_kMoviePathFirstWord);
  x_ControlPlayMovie(path);
  v_moviePreparingA = 0;
  v_moviePreparingB = 0;
}
