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
