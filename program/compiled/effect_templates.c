/* Effect template initialisers: each builds its particle template with the fifteen values of
 * DrawableDef::DrawableDef (eight colour values, the start and end sizes, the acceleration, the
 * lifetime class, the kind, the draw group and no expiry routine). A size the initialiser does
 * not read from the image is 0, an acceleration 1. The three floats are handed on as the words
 * they are, pushed from the image as each argument is: loaded and stored through the x87 unit
 * instead, an initialiser takes twice the room the image gives it before the next routine. */
typedef unsigned int u32;

/* Only the size matters here: the initialisers pass the address on and leave the contents to the
   constructor. It must stay at 88 bytes, the size of the templates that the effect routines emit
   from. */
struct Template { char bytes[88]; };
/* The colour parameters are plain ints, so values outside a byte, such as 256 or -50, reach the
   constructor unchanged. The sizes and the acceleration are u32 because they carry float bits;
   declaring them float would turn a word into a different number on the way in. */
struct Template *__thiscall call_601E9(struct Template *self, int r0, int g0, int b0, int a0, int r1, int g1, int b1,
                                       int a1, u32 startSize, u32 endSize, u32 acceleration, int lifetimeClass,
                                       int kind, int group, void *expiry); /* DrawableDef::DrawableDef */

/* The name gives the initialiser that reads the word and the argument it fills, counted from 0
   after self: 8 is the start size, 9 the end size and 10 the acceleration. So k_s170253_8 is the
   start size in at_170253. */
extern const u32 k_s170253_8;
extern const u32 k_s170253_9;
extern const u32 k_s170253_10;
extern struct Template w_2AE3E0;
/* With only the start size listed for at_170352, its end size and acceleration are written in the
   call. */
extern const u32 k_s170352_8;
extern struct Template w_2AE540;
extern struct Template w_2AE648;
/* A pair of 9 and 10 without an 8 means the initialiser passes a start size of 0. */
extern const u32 k_s170576_9;
extern const u32 k_s170576_10;
extern struct Template w_2AE800;
extern const u32 k_s1713A8_8;
extern const u32 k_s1713A8_9;
extern const u32 k_s1713A8_10;
extern struct Template w_2C1348;
extern const u32 k_s171474_8;
extern struct Template w_2C1450;
extern struct Template w_2C1558;
extern const u32 k_s17161C_9;
extern const u32 k_s17161C_10;
extern struct Template w_2C1660;
extern const u32 k_s172093_8;
extern const u32 k_s172093_9;
extern const u32 k_s172093_10;
extern struct Template w_2C23C8;
extern const u32 k_s172160_8;
extern struct Template w_2C24D0;
extern struct Template w_2C25D8;
extern const u32 k_s172312_9;
extern const u32 k_s172312_10;
extern struct Template w_2C26E0;
extern const u32 k_s1737C5_8;
extern const u32 k_s1737C5_9;
extern const u32 k_s1737C5_10;
extern struct Template w_44AF88;
extern const u32 k_s17389A_8;
extern struct Template w_44B090;
extern struct Template w_44B628;
extern const u32 k_s173A40_9;
extern const u32 k_s173A40_10;
extern struct Template w_44B730;
extern const u32 k_s1743A6_8;
extern const u32 k_s1743A6_9;
extern const u32 k_s1743A6_10;
extern struct Template w_44C4A8;
extern const u32 k_s17447D_8;
extern struct Template w_44C5B0;
extern struct Template w_44C710;
extern const u32 k_s174671_9;
extern const u32 k_s174671_10;
extern struct Template w_44C818;
extern const u32 k_s174FAA_8;
extern const u32 k_s174FAA_9;
extern const u32 k_s174FAA_10;
extern struct Template w_44D448;
extern const u32 k_s17506A_8;
extern struct Template w_44D550;
extern struct Template w_44D678;
extern const u32 k_s175269_9;
extern const u32 k_s175269_10;
extern struct Template w_44D7F8;
extern const u32 k_s1759F0_8;
extern const u32 k_s1759F0_9;
extern const u32 k_s1759F0_10;
extern struct Template w_44E138;
extern const u32 k_s175AEC_8;
extern struct Template w_44E2B0;
extern struct Template w_44E3B8;
extern const u32 k_s175C70_9;
extern const u32 k_s175C70_10;
extern struct Template w_44E4C0;
extern const u32 k_s177439_8;
extern const u32 k_s177439_9;
extern const u32 k_s177439_10;
extern struct Template w_44F958;
extern const u32 k_s1775AE_8;
extern struct Template w_44F9F0;
extern struct Template w_44FB00;
extern const u32 k_s1778E7_9;
extern const u32 k_s1778E7_10;
extern struct Template w_44FE28;
extern const u32 k_s1779DA_8;
extern const u32 k_s1779DA_9;
extern const u32 k_s1779DA_10;
extern struct Template w_44FF88;
extern const u32 k_s177C08_8;
extern struct Template w_4502A0;
extern struct Template w_4503A8;
extern const u32 k_s177DCF_9;
extern const u32 k_s177DCF_10;
extern struct Template w_450508;
extern const u32 k_s177ED2_8;
extern const u32 k_s177ED2_9;
extern const u32 k_s177ED2_10;
extern struct Template w_450668;
extern const u32 k_s177FA8_8;
extern struct Template w_450770;
extern struct Template w_4508D0;
extern const u32 k_s17923E_9;
extern const u32 k_s17923E_10;
extern struct Template w_451FE0;
extern const u32 k_s179302_8;
extern const u32 k_s179302_9;
extern const u32 k_s179302_10;
extern struct Template w_4520E8;
extern const u32 k_s179400_8;
extern struct Template w_452248;
extern struct Template w_452350;
extern const u32 k_s179A80_9;
extern const u32 k_s179A80_10;
extern struct Template w_452AD8;
extern const u32 k_s179B6E_8;
extern const u32 k_s179B6E_9;
extern const u32 k_s179B6E_10;
extern struct Template w_452BE8;
extern const u32 k_s179C36_8;
extern struct Template w_452CF0;
extern struct Template w_452DF8;
extern const u32 k_s17A0B7_9;
extern const u32 k_s17A0B7_10;
extern struct Template w_453320;
extern const u32 k_s17A185_8;
extern const u32 k_s17A185_9;
extern const u32 k_s17A185_10;
extern struct Template w_453428;
extern const u32 k_s17A353_8;
extern struct Template w_453690;
extern struct Template w_4538B8;
extern const u32 k_s17A596_9;
extern const u32 k_s17A596_10;
extern struct Template w_4539C0;
extern const u32 k_s17A6B1_8;
extern const u32 k_s17A6B1_9;
extern const u32 k_s17A6B1_10;
extern struct Template w_453B80;
extern const u32 k_s17A772_8;
extern struct Template w_453C88;
extern struct Template w_4540A0;
extern const u32 k_s17AB02_9;
extern const u32 k_s17AB02_10;
extern struct Template w_4541A8;
extern const u32 k_s17ABE8_8;
extern const u32 k_s17ABE8_9;
extern const u32 k_s17ABE8_10;
extern struct Template w_4542E8;
extern const u32 k_s17AD05_8;
extern struct Template w_454448;
extern struct Template w_454D18;
extern const u32 k_s17B501_9;
extern const u32 k_s17B501_10;
extern struct Template w_454E20;
extern const u32 k_s17B5C0_8;
extern const u32 k_s17B5C0_9;
extern const u32 k_s17B5C0_10;
extern struct Template w_454F28;
extern const u32 k_s17B6CF_8;
extern struct Template w_455DE0;
extern struct Template w_455FF0;
extern const u32 k_s17B9C8_9;
extern const u32 k_s17B9C8_10;
extern struct Template w_4561C0;
extern const u32 k_s17BAE9_8;
extern const u32 k_s17BAE9_9;
extern const u32 k_s17BAE9_10;
extern struct Template w_456338;
extern const u32 k_s17BBFE_8;
extern struct Template w_456498;
extern struct Template w_456650;
extern const u32 k_s17BE44_9;
extern const u32 k_s17BE44_10;
extern struct Template w_456758;

/* Reads all three words from the image. After the eight colours come start size, end size and
   acceleration, then lifetime class 2, kind 0, group 6 and a null expiry routine. */
void at_170253(void) {
  call_601E9(&w_2AE3E0, 170, 31, 42, 53, 64, 225, 86, 97, k_s170253_8, k_s170253_9, k_s170253_10, 2, 0, 6, 0);
}

/* 0x3F800000 is the bit pattern of 1.0f. Writing 1u here would pass a tiny float instead, since
   the word is not converted. */
void at_170352(void) {
  call_601E9(&w_2AE540, 23, 34, 45, 56, 217, 78, 89, 100, k_s170352_8, 0u, 0x3F800000u, 1, 1, 8, 0);
}

/* Neither size comes from the image, so both are passed as 0; the bit pattern 0u is also the float
   0.0. */
void at_170422(void) {
  call_601E9(&w_2AE648, 26, 37, 48, 209, 70, 81, 92, 103, 0u, 0u, 0x3F800000u, 1, 1, 6, 0);
}

/* The start size is 0 and the end size comes from the image, the reverse of at_170352. The last
   colour value, 256, is one more than a byte holds, so it must be passed as an int. */
void at_170576(void) {
  call_601E9(&w_2AE800, 29, 40, 201, 62, 73, 84, 95, 256, 0u, k_s170576_9, k_s170576_10, 0, 2, 6, 0);
}

void at_1713A8(void) {
  call_601E9(&w_2C1348, 32, 193, 54, 65, 76, 87, 248, 109, k_s1713A8_8, k_s1713A8_9, k_s1713A8_10, 2, 0, 2, 0);
}

void at_171474(void) {
  call_601E9(&w_2C1450, 185, 46, 57, 68, 79, 240, 101, 112, k_s171474_8, 0u, 0x3F800000u, 2, 0, 4, 0);
}

void at_171549(void) {
  call_601E9(&w_2C1558, 38, 49, 60, 71, 232, 93, 104, 115, 0u, 0u, 0x3F800000u, 2, 0, 2, 0);
}

void at_17161C(void) {
  call_601E9(&w_2C1660, 41, 52, 63, 224, 85, 96, 107, 118, 0u, k_s17161C_9, k_s17161C_10, 1, 0, 4, 0);
}

/* The colour runs from 130, 116, 76 to 194, 120, 74 while the alpha goes from 87 to 0. */
void at_172093(void) {
  call_601E9(&w_2C23C8, 130, 116, 76, 87, 194, 120, 74, 0, k_s172093_8, k_s172093_9, k_s172093_10, 0, 1, 6, 0);
}

/* The one initialiser here that passes group 5. */
void at_172160(void) {
  call_601E9(&w_2C24D0, 20, 181, 42, 53, 64, 75, 236, 97, k_s172160_8, 0u, 0x3F800000u, 2, 1, 5, 0);
}

void at_172242(void) {
  call_601E9(&w_2C25D8, 173, 34, 45, 56, 67, 228, 89, 100, 0u, 0u, 0x3F800000u, 1, 0, 6, 0);
}

void at_172312(void) {
  call_601E9(&w_2C26E0, 26, 37, 48, 59, 220, 81, 92, 103, 0u, k_s172312_9, k_s172312_10, 1, 1, 6, 0);
}

void at_1737C5(void) {
  call_601E9(&w_44AF88, 29, 40, 51, 212, 73, 84, 95, 106, k_s1737C5_8, k_s1737C5_9, k_s1737C5_10, 2, 0, 2, 0);
}

void at_17389A(void) {
  call_601E9(&w_44B090, 32, 43, 204, 65, 76, 87, 98, 259, k_s17389A_8, 0u, 0x3F800000u, 2, 0, 2, 0);
}

/* Lifetime class 3 is the highest passed here; the class is a small selector, not a duration. */
void at_173966(void) {
  call_601E9(&w_44B628, 35, 196, 57, 68, 79, 90, 251, 112, 0u, 0u, 0x3F800000u, 3, 1, 9, 0);
}

void at_173A40(void) {
  call_601E9(&w_44B730, 188, 49, 60, 71, 82, 243, 104, 115, 0u, k_s173A40_9, k_s173A40_10, 3, 0, 6, 0);
}

void at_1743A6(void) {
  call_601E9(&w_44C4A8, 41, 52, 63, 74, 235, 96, 107, 118, k_s1743A6_8, k_s1743A6_9, k_s1743A6_10, 3, 0, 1, 0);
}

void at_17447D(void) {
  call_601E9(&w_44C5B0, 44, 55, 66, 227, 88, 99, 110, 121, k_s17447D_8, 0u, 0x3F800000u, 2, 0, 9, 0);
}

void at_174590(void) {
  call_601E9(&w_44C710, 20, 31, 192, 53, 64, 75, 86, 247, 0u, 0u, 0x3F800000u, 1, 0, 9, 0);
}

/* Red stays at 250 while green and blue go from 100 to 0. The alpha goes only from 164 to 132, so
   it does not end at 0. */
void at_174671(void) {
  call_601E9(&w_44C818, 250, 100, 100, 164, 250, 0, 0, 132, 0u, k_s174671_9, k_s174671_10, 1, 1, 4, 0);
}

/* Its full colour values pushed from one register, as the image has room for: the 255s written
 * out take five bytes each. */
void at_174FAA(void) {
  int full;
  /* The empty instruction ties the input 255 to the output register, so the compiler cannot see
     that full is a constant and has to push the register. A plain assignment would let it write
     the 255s out again. */
  __asm__("" : "=r"(full) : "0"(255));
  call_601E9(&w_44D448, full, full, 0, 20, full, full, 0, 20, k_s174FAA_8, k_s174FAA_9, k_s174FAA_10, 0, 1, 9, 0);
}

/* Blue rises from 120 to 255, which takes a pale yellow to white, while the alpha falls from 20 to
   0. */
void at_17506A(void) {
  call_601E9(&w_44D550, 250, 250, 120, 20, 255, 255, 255, 0, k_s17506A_8, 0u, 0x3F800000u, 2, 0, 9, 0);
}

void at_175145(void) {
  call_601E9(&w_44D678, 32, 43, 54, 215, 76, 87, 98, 109, 0u, 0u, 0x3F800000u, 1, 2, 6, 0);
}

void at_175269(void) {
  call_601E9(&w_44D7F8, 35, 46, 207, 68, 79, 90, 101, 262, 0u, k_s175269_9, k_s175269_10, 1, 1, 2, 0);
}

void at_1759F0(void) {
  call_601E9(&w_44E138, 38, 199, 60, 71, 82, 93, 254, 115, k_s1759F0_8, k_s1759F0_9, k_s1759F0_10, 0, 1, 6, 0);
}

void at_175AEC(void) {
  call_601E9(&w_44E2B0, 191, 52, 63, 74, 85, 246, 107, 118, k_s175AEC_8, 0u, 0x3F800000u, 0, 0, 6, 0);
}

void at_175BA9(void) {
  call_601E9(&w_44E3B8, 44, 55, 66, 77, 238, 99, 110, 121, 0u, 0u, 0x3F800000u, 0, 1, 6, 0);
}

/* The colour goes from 0, 128, 255 to the dark blue 0, 0, 64, and the alpha from 203 to 0. */
void at_175C70(void) {
  call_601E9(&w_44E4C0, 0, 128, 255, 203, 0, 0, 64, 0, 0u, k_s175C70_9, k_s175C70_10, 1, 0, 2, 0);
}

void at_177439(void) {
  call_601E9(&w_44F958, 23, 34, 195, 56, 67, 78, 89, 250, k_s177439_8, k_s177439_9, k_s177439_10, 2, 2, 6, 0);
}

void at_1775AE(void) {
  call_601E9(&w_44F9F0, 26, 187, 48, 59, 70, 81, 242, 103, k_s1775AE_8, 0u, 0x3F800000u, 2, 1, 6, 0);
}

/* The alpha rises here, from 76 to 106, while the colour goes from 200, 90, 20 to 100, 100, 150. */
void at_177679(void) {
  call_601E9(&w_44FB00, 200, 90, 20, 76, 100, 100, 150, 106, 0u, 0u, 0x3F800000u, 1, 2, 6, 0);
}

/* A dark red-grey goes to black, but the end alpha is 109 and not 0. */
void at_1778E7(void) {
  call_601E9(&w_44FE28, 65, 50, 50, 200, 0, 0, 0, 109, 0u, k_s1778E7_9, k_s1778E7_10, 1, 1, 4, 0);
}

void at_1779DA(void) {
  call_601E9(&w_44FF88, 35, 46, 57, 218, 79, 90, 101, 112, k_s1779DA_8, k_s1779DA_9, k_s1779DA_10, 0, 1, 8, 0);
}

void at_177C08(void) {
  call_601E9(&w_4502A0, 38, 49, 210, 71, 82, 93, 104, 265, k_s177C08_8, 0u, 0x3F800000u, 1, 1, 9, 0);
}

void at_177CC7(void) {
  call_601E9(&w_4503A8, 41, 202, 63, 74, 85, 96, 257, 118, 0u, 0u, 0x3F800000u, 0, 0, 8, 0);
}

void at_177DCF(void) {
  call_601E9(&w_450508, 194, 55, 66, 77, 88, 249, 110, 121, 0u, k_s177DCF_9, k_s177DCF_10, 0, 2, 8, 0);
}

/* Shares lifetime class 3 with at_173966, but with kind 0 and group 3, and takes its sizes and
   acceleration from the image. */
void at_177ED2(void) {
  call_601E9(&w_450668, 20, 31, 42, 53, 214, 75, 86, 97, k_s177ED2_8, k_s177ED2_9, k_s177ED2_10, 3, 0, 3, 0);
}

void at_177FA8(void) {
  call_601E9(&w_450770, 23, 34, 45, 206, 67, 78, 89, 100, k_s177FA8_8, 0u, 0x3F800000u, 1, 0, 2, 0);
}

void at_1780BE(void) {
  call_601E9(&w_4508D0, 26, 37, 198, 59, 70, 81, 92, 253, 0u, 0u, 0x3F800000u, 0, 1, 9, 0);
}

void at_17923E(void) {
  call_601E9(&w_451FE0, 29, 190, 51, 62, 73, 84, 245, 106, 0u, k_s17923E_9, k_s17923E_10, 1, 1, 6, 0);
}

/* The alpha starts at only 5 and ends at 0, while the green start colour gives way to a dark blue. */
void at_179302(void) {
  call_601E9(&w_4520E8, 100, 255, 0, 5, 0, 0, 64, 0, k_s179302_8, k_s179302_9, k_s179302_10, 1, 1, 6, 0);
}

void at_179400(void) {
  call_601E9(&w_452248, 35, 46, 57, 68, 229, 90, 101, 112, k_s179400_8, 0u, 0x3F800000u, 1, 1, 6, 0);
}

void at_1794CF(void) {
  call_601E9(&w_452350, 38, 49, 60, 221, 82, 93, 104, 115, 0u, 0u, 0x3F800000u, 1, 1, 9, 0);
}

void at_179A80(void) {
  call_601E9(&w_452AD8, 41, 52, 213, 74, 85, 96, 107, 268, 0u, k_s179A80_9, k_s179A80_10, 1, 1, 9, 0);
}

void at_179B6E(void) {
  call_601E9(&w_452BE8, 44, 205, 66, 77, 88, 99, 260, 121, k_s179B6E_8, k_s179B6E_9, k_s179B6E_10, 2, 1, 6, 0);
}

/* Both ends have the same colour, 75, 110, 255, so only the alpha changes, halving from 24 to 12. */
void at_179C36(void) {
  call_601E9(&w_452CF0, 75, 110, 255, 24, 75, 110, 255, 12, k_s179C36_8, 0u, 0x3F800000u, 1, 1, 8, 0);
}

void at_179CF4(void) {
  call_601E9(&w_452DF8, 23, 34, 45, 56, 217, 78, 89, 100, 0u, 0u, 0x3F800000u, 0, 1, 9, 0);
}

/* Group 0 is a valid value to pass here; it is the 0 after it that stands for no expiry routine. */
void at_17A0B7(void) {
  call_601E9(&w_453320, 26, 37, 48, 209, 70, 81, 92, 103, 0u, k_s17A0B7_9, k_s17A0B7_10, 2, 1, 0, 0);
}

void at_17A185(void) {
  call_601E9(&w_453428, 29, 40, 201, 62, 73, 84, 95, 256, k_s17A185_8, k_s17A185_9, k_s17A185_10, 1, 0, 6, 0);
}

void at_17A353(void) {
  call_601E9(&w_453690, 32, 193, 54, 65, 76, 87, 248, 109, k_s17A353_8, 0u, 0x3F800000u, 1, 1, 9, 0);
}

/* Red stays at 100 while green and blue exchange 200 and 100, and the alpha goes from 36 to 0. */
void at_17A4CF(void) {
  call_601E9(&w_4538B8, 100, 200, 100, 36, 100, 100, 200, 0, 0u, 0u, 0x3F800000u, 2, 2, 6, 0);
}

void at_17A596(void) {
  call_601E9(&w_4539C0, 38, 49, 60, 71, 232, 93, 104, 115, 0u, k_s17A596_9, k_s17A596_10, 2, 1, 6, 0);
}

/* The colour is the same at both ends and the alpha goes from 224 to 0. at_17A772 uses the same
   blue with a start alpha of 77, lifetime class 0 and group 9, so a change to the shared colour
   has to be made in both. */
void at_17A6B1(void) {
  call_601E9(&w_453B80, 100, 100, 255, 224, 100, 100, 255, 0, k_s17A6B1_8, k_s17A6B1_9, k_s17A6B1_10, 1, 1, 6, 0);
}

void at_17A772(void) {
  call_601E9(&w_453C88, 100, 100, 255, 77, 100, 100, 255, 0, k_s17A772_8, 0u, 0x3F800000u, 0, 1, 9, 0);
}

void at_17AA47(void) {
  call_601E9(&w_4540A0, 20, 181, 42, 53, 64, 75, 236, 97, 0u, 0u, 0x3F800000u, 0, 1, 6, 0);
}

void at_17AB02(void) {
  call_601E9(&w_4541A8, 173, 34, 45, 56, 67, 228, 89, 100, 0u, k_s17AB02_9, k_s17AB02_10, 1, 0, 2, 0);
}

void at_17ABE8(void) {
  call_601E9(&w_4542E8, 26, 37, 48, 59, 220, 81, 92, 103, k_s17ABE8_8, k_s17ABE8_9, k_s17ABE8_10, 0, 1, 9, 0);
}

/* All four parts move: 66, 174, 48 with alpha 152 goes to 33, 95, 135 with alpha 27. */
void at_17AD05(void) {
  call_601E9(&w_454448, 66, 174, 48, 152, 33, 95, 135, 27, k_s17AD05_8, 0u, 0x3F800000u, 1, 1, 6, 0);
}

/* The colour holds at 32, 52, 128 and the alpha goes from 20 to 0. */
void at_17B449(void) {
  call_601E9(&w_454D18, 32, 52, 128, 20, 32, 52, 128, 0, 0u, 0u, 0x3F800000u, 1, 2, 9, 0);
}

void at_17B501(void) {
  call_601E9(&w_454E20, 35, 196, 57, 68, 79, 90, 251, 112, 0u, k_s17B501_9, k_s17B501_10, 0, 2, 9, 0);
}

/* The three end colours are negative, so the parameters must stay signed. On a straight line from
   188 to -50, red would cross 0 at 188 / 238, about four fifths of the way. */
void at_17B5C0(void) {
  call_601E9(&w_454F28, 188, 49, 60, 71, -50, -50, -50, 115, k_s17B5C0_8, k_s17B5C0_9, k_s17B5C0_10, 1, 1, 6, 0);
}

void at_17B6CF(void) {
  call_601E9(&w_455DE0, 41, 52, 63, 74, 235, 96, 107, 118, k_s17B6CF_8, 0u, 0x3F800000u, 0, 1, 6, 0);
}

/* White with alpha 10 goes to the grey 88, 99, 110 with alpha 121, so this one gains alpha as it
   darkens. */
void at_17B836(void) {
  call_601E9(&w_455FF0, 255, 255, 255, 10, 88, 99, 110, 121, 0u, 0u, 0x3F800000u, 3, 0, 6, 0);
}

void at_17B9C8(void) {
  call_601E9(&w_4561C0, 20, 31, 192, 53, 64, 75, 86, 247, 0u, k_s17B9C8_9, k_s17B9C8_10, 0, 1, 0, 0);
}

/* A yellow, 198, 184, 8, goes to the red 233, 19, 0, and the alpha falls from 240 to 64. */
void at_17BAE9(void) {
  call_601E9(&w_456338, 198, 184, 8, 240, 233, 19, 0, 64, k_s17BAE9_8, k_s17BAE9_9, k_s17BAE9_10, 0, 1, 6, 0);
}

void at_17BBFE(void) {
  call_601E9(&w_456498, 176, 37, 48, 59, 70, 231, 92, 103, k_s17BBFE_8, 0u, 0x3F800000u, 1, 1, 9, 0);
}

void at_17BD67(void) {
  call_601E9(&w_456650, 29, 40, 51, 62, 223, 84, 95, 106, 0u, 0u, 0x3F800000u, 0, 0, 3, 0);
}

/* The light blue 34, 173, 225 goes to 50, 47, 133, with the alpha low throughout, 17 to 11. The
   start size is 0, and the end size and acceleration come from the image. */
void at_17BE44(void) {
  call_601E9(&w_456758, 34, 173, 225, 17, 50, 47, 133, 11, 0u, k_s17BE44_9, k_s17BE44_10, 0, 1, 6, 0);
}
