#pragma once
// Small valid instances of the item kinds the title loads from its packs, in the layouts its
// loaders read.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace disc {

// A raw palettized texture record (64-byte header, 256 RGBA palette entries, one index byte
// per texel, row by row). Its colours are used as they are (no saturation adjustment).
struct Picture {
  int16_t width = 0, height = 0;
  std::array<uint32_t, 256> palette{};  // 0xAARRGGBB
  std::vector<uint8_t> texels;         // width x height indices
};
std::vector<uint8_t> PictureItem(const Picture& p);
// A picture of w x h texels in four quadrants of the four given colours.
Picture QuadrantPicture(int16_t w, int16_t h, const std::array<uint32_t, 4>& colours);

// A point of a model's section, in the model's units, and its size: what the model shadows lay
// into their texture.
struct SectionPoint {
  int16_t x, y, z, size;
};
// A model record of one part drawn as one indexed triangle strip: the header, the two
// index-start lists and the part's bounds, then the vertex block (its byte size, then the
// vertices) and the 16-bit indices, which the loader moves into GPU buffers. Without a bone every
// matrix slot is unused; with one, the first pass's slot 0 takes bone 0's matrix. With section
// points, the model has a section (its header, the first pass's points, none of the second's)
// and the first pass's run list, one run of them all that no matrix slot's bit selects, both
// before the vertex block, in the part the loader keeps.
std::vector<uint8_t> ModelItem(const std::vector<uint8_t>& vertices, const std::vector<uint16_t>& indices,
                               bool firstBone = false, const std::vector<SectionPoint>& section = {});
// A model's vertex: a position (three 16-bit values), a normal (three normalised 16-bit values),
// a texture coordinate (two normalised 16-bit values) and a colour (four floats), 32 bytes.
inline constexpr uint32_t kModelVertexBytes = 32;
struct ModelVertex {
  int16_t x, y, z;
  float u, v;  // 0..1
  std::array<float, 4> colour;
};
std::vector<uint8_t> ModelVertices(const std::vector<ModelVertex>& vertices);

// A bitmap font of fixed-width glyphs: glyphs 0..104 (0 blank, 33 the reference glyph),
// codes 32..126 mapped in order, one kerning pair, and its own texture record.
std::vector<uint8_t> FontItem(int16_t glyphWidth, int16_t glyphHeight);

}  // namespace disc

namespace disc {

// An uncompressed SWF movie written record by record.
class SwfWriter {
 public:
  SwfWriter(int width, int height, int frameRate, int frames);
  // A record with its header (the long form when the body is 63 bytes or more).
  void Tag(int code, const std::vector<uint8_t>& body);
  void ShowFrame() { Tag(1, {}); }
  std::vector<uint8_t> Finish();  // the End record, then the file length in the header

 private:
  std::vector<uint8_t> bytes_;
};

// Bits written most significant first, as the SWF records pack them.
class SwfBits {
 public:
  void Bits(uint32_t value, int n);
  void Signed(int32_t value, int n) { Bits(uint32_t(value) & ((n == 32) ? ~0u : ((1u << n) - 1)), n); }
  void Align();
  void U8(uint8_t v) { Align(), bytes.push_back(v); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void Rect(int32_t xMin, int32_t xMax, int32_t yMin, int32_t yMax);  // in twips
  std::vector<uint8_t> bytes;

 private:
  int used_ = 8;  // bits used of the last byte
};

}  // namespace disc

namespace disc {

// A level's geometry block with no meshes: a one-cell floor grid whose cell lists no patch, a
// one-cell navigation grid and light map, and an item table of one entry.
std::vector<uint8_t> EmptyLevelItem();

// The scales a floor is read with, which the image holds: world units per floor cell, height
// samples per world unit (a sample every four units, the spacing the level's sweeps place their
// contacts at), and the fixed point of a patch's rotation.
inline constexpr float kFloorCellUnits = 64.0f;
inline constexpr float kFloorSamplesPerUnit = 0.25f;
inline constexpr float kFloorRotationUnit = 16384.0f;

// A level's scene: a floor square centred on the world's origin over the 2 x 2 floor cells
// around it, and one textured square mesh lying on it, with the level tree's one leaf holding
// it. The mesh's texture is the first record of a streamed cell item (the level's item of that
// cell id, read through its item table), which the view around the origin keeps loaded.
struct LevelScene {
  int32_t floorHeight = 0;            // whole world units
  float floorHalf = kFloorCellUnits;  // the floor covers (-floorHalf, -floorHalf)..(floorHalf - 1, floorHalf - 1)
  float meshHalf = 0;                 // the mesh covers (-meshHalf, -meshHalf)..(meshHalf, meshHalf)
  int16_t textureItem = 0;            // the cell id whose item holds the mesh's texture
  float cellEdge = 0;                 // the streaming cells' edge in world units
  // The floor's samples outside the mesh's square stand this many world units above the floor:
  // a wall round the square, which the level's sweeps stop a mover at. 0: the floor is flat.
  int16_t wallHeight = 0;
};
std::vector<uint8_t> SceneLevelItem(const LevelScene& s);

// The mesh's vertices: a fixed-point position (three 16-bit values, world units divided by the
// floor's sample scale), a normal (three normalised 16-bit values) and a texture coordinate
// (two normalised 16-bit values), 16 bytes, in the order of the strip: the far left, far right,
// near left and near right corners (far is +y), texture coordinates (0, 0), (1, 0), (0, 1) and
// (1, 1).
inline constexpr uint32_t kLevelVertexBytes = 16;

// A streamed level cell of one compressed texture record (its count word, the record at 64, then
// the compressed data): the picture cut into 16 x 16 blocks, each a stream of 8-bit codes, one a
// texel (every value a code of its own length 8). Width and height are multiples of 16.
std::vector<uint8_t> CompressedTextureCell(const Picture& p);

// A level's item directory file: a word, then a record {id, file offset, byte size} for each
// item, ended by id -1, and the items themselves, each from a 2048-byte boundary.
std::vector<uint8_t> ItemDirectoryFile(const std::vector<std::pair<int32_t, std::vector<uint8_t>>>& items);

}  // namespace disc

namespace disc {

// Record bodies of the SWF records the menus are made of (coordinates in pixels).
namespace swf {
// DefineShape: a rectangle with one solid fill (no alpha).
std::vector<uint8_t> Rectangle(uint16_t id, int x0, int y0, int x1, int y1, uint32_t rgb);
// PlaceObject2: a character placed (or, with move, the one at that depth moved) at (x, y).
std::vector<uint8_t> Place(uint16_t depth, uint16_t character, int x, int y, bool move = false);
// Action records, ended by the end record.
std::vector<uint8_t> Actions(const std::vector<std::vector<uint8_t>>& actions);
std::vector<uint8_t> Stop();
std::vector<uint8_t> GotoFrame(uint16_t frame);
// Push of one text; Trace, the channel of the movie's commands to the game; GetProperty of
// the path and index below it; Equals and Not on the values on top.
std::vector<uint8_t> Push(const std::string& text);
std::vector<uint8_t> Trace();
std::vector<uint8_t> GetProperty();
std::vector<uint8_t> Equals();
std::vector<uint8_t> Not();
// If: pops a value and, when it is not 0, goes on `offset` bytes past the end of the If.
std::vector<uint8_t> If(int16_t offset);
// The actions that run `actions` only while the root timeline shows frame `frame` (from 0).
std::vector<std::vector<uint8_t>> OnFrame(uint16_t frame, const std::vector<std::vector<uint8_t>>& actions);
// DefineSprite: a sprite of one frame for each list of actions (each ended by the end record),
// which runs it when its frame shows.
std::vector<uint8_t> Sprite(uint16_t id, const std::vector<std::vector<uint8_t>>& frameActions);
// A key-press condition: the key code in bits 9 to 15 of a button condition.
constexpr uint16_t KeyPress(int key) { return uint16_t(key << 9); }
// DefineButton2: a button whose one record (in the hit state only, so that it draws nothing)
// is the given shape, with its key-press conditions and their actions.
std::vector<uint8_t> KeyButton(uint16_t id, uint16_t hitShape,
                               const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& conditions);
}  // namespace swf

}  // namespace disc
