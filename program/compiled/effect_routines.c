/* Two effect routines: the cone spray's two spread factors and the puff's size, lift and
 * reach. */
typedef unsigned int u32;

u32 call_E7AED(void);                                                 /* RandomNext */
void call_5FC34(const short *shape, float *positionOut, float *velocityOut); /* RandomDirectionInCone */
void x_EmitParticle(void *tmpl, const float *position, const float *offset, const float *velocity);
void x_RandomInUnitSphere(float *out);
void call_406BD(float x, float y, float z, float size, int count, int steps, void *tmpl, float vx, float vy,
                float vz);                                            /* SpawnEffectPoints */
void x_PlayOneOfTwo(const char *names, const float *at);

extern char v_coneTemplateA[88], v_coneTemplateB[88], v_puffTemplate[88];
extern const char k_puffSoundNames[32];
extern const float L_kConeFactor1, L_kConeFactor2, L_kPuffSizeFactor, L_kPuffSizeBase, L_kPuffLiftFactor,
    L_kPuffLiftBase, L_kPuffReach;

/* Each of the 25 passes emits one particle from each template, 50 in all, with a fresh direction
   for each. */
void at_EEF9D(const float *position, float size) {
  /* Truncated toward zero and then cut to 16 bits, so a small size can give 0 and the product must
     fit a short. */
  short h = (short)(int)(size * L_kConeFactor1);
  short f = (short)(int)(size * L_kConeFactor2);
  short first[13] = {0, 0, 0, h, h, 0, 0, 0, 0, 0, f, f, 0};
  /* The same layout as first with h and f changing places, except that entry 10 is set here and
     entry 12 stays 0. */
  short second[13] = {0, 0, 0, f, f, 0, 0, 0, h, h, h, 0, 0};
  float offset[3], velocity[3];
  int pass;
  for (pass = 0; pass < 25; ++pass) {
    call_5FC34(first, offset, velocity);
    x_EmitParticle(v_coneTemplateA, position, offset, velocity);
    call_5FC34(second, offset, velocity);
    x_EmitParticle(v_coneTemplateB, position, offset, velocity);
  }
}

void at_EF112(const float *position, float unused) {
  float v[3];
  (void)unused;
  /* The low 16 bits give 0 to 65535, so the size runs from the base to the base plus 65535 times
     the factor. */
  float size = (float)(call_E7AED() & 0xFFFF) * L_kPuffSizeFactor + L_kPuffSizeBase;
  float lift = (float)(call_E7AED() & 0xFFFF) * L_kPuffLiftFactor + L_kPuffLiftBase;
  x_RandomInUnitSphere(v);
  /* The random vector shifts only the spawn point. The lift is the z velocity, and the sound plays
     at the unshifted position. */
  call_406BD(position[0] + v[0] * L_kPuffReach, position[1] + v[1] * L_kPuffReach,
             position[2] + v[2] * L_kPuffReach, size, 10, 30, v_puffTemplate, 0.0f, 0.0f, lift);
  x_PlayOneOfTwo(k_puffSoundNames, position);
}
