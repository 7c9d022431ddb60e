#include "program/game_data_disc.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <stdexcept>

#include "host/runtime/contracts.h"
#include "host/runtime/dispatch.h"
#include "host/runtime/game_data.h"
#include "host/runtime/globals.h"
#include "host/shaders/test_encoding.h"
#include "program/compiled_code.h"
#include "program/disc_items.h"

namespace disc {
namespace {

using gpu::testing::kConstant;
using gpu::testing::kInput;
using gpu::testing::kTemporary;
using gpu::testing::VpInstruction;
using gpu::testing::VpOperand;


// Output registers and write masks of a vertex program instruction.
constexpr uint32_t kPosition = 0, kDiffuse = 3, kTexture0 = 9;
constexpr uint32_t kX = 8, kY = 4, kZW = 3, kXY = 12, kAll = 15;

VpInstruction Out(uint32_t mac, uint32_t address, uint32_t mask) {
  VpInstruction in;
  in.mac = mac;
  in.output_register = true;
  in.output_address = address;
  in.output_mask = mask;
  return in;
}
VpInstruction FromInput(VpInstruction in, uint32_t v, std::array<uint32_t, 4> swizzle = {0, 1, 2, 3}) {
  in.input = v;
  in.a.select = kInput;
  in.a.swizzle = swizzle;
  return in;
}
VpInstruction WithConstant(VpInstruction in, uint32_t k, bool asB) {
  in.constant = k;
  (asB ? in.b : in.c).select = kConstant;
  return in;
}
VpInstruction Final(VpInstruction in) {
  in.final = true;
  return in;
}

constexpr uint32_t kMov = 1, kMul = 2, kAdd = 3, kDp3 = 5;

std::vector<uint32_t> Words(const std::vector<VpInstruction>& steps) {
  std::vector<uint32_t> words;
  for (const VpInstruction& in : steps)
    for (uint32_t w : in.Encode()) words.push_back(w);
  return words;
}

// Program 2, the screen's images: positions from the display's centre, moved by constant 0
// (half the display) into pixels; the colour and texture coordinate as they come.
std::vector<uint32_t> ScreenProgram() {
  return gpu::testing::Program({
      WithConstant(FromInput(Out(kAdd, kPosition, kXY), 0), 0, false),
      FromInput(Out(kMov, kPosition, kZW), 0),
      FromInput(Out(kMov, kDiffuse, kAll), 2),
      Final(FromInput(Out(kMov, kTexture0, kAll), 1)),
  });
}

// Programs 11 and 12, the movies' shapes: (x, y, 1) through the two rows of the draw matrix
// (constants 96 and 97), the vertex colour times constant 98 (12) or the colour of constant 99
// times the multipliers of constant 100 (11), the texture coordinate as it comes.
std::vector<uint32_t> ShapeProgram(bool colourTransform) {
  const std::array<uint32_t, 4> xy1 = {0, 1, 3, 3};
  std::vector<VpInstruction> steps = {
      WithConstant(FromInput(Out(kDp3, kPosition, kX), 0, xy1), 96, true),
      WithConstant(FromInput(Out(kDp3, kPosition, kY), 0, xy1), 97, true),
      FromInput(Out(kMov, kPosition, kZW), 0),
  };
  if (colourTransform) {
    VpInstruction load;  // R0 = constant 99
    load.mac = kMov;
    load.constant = 99;
    load.a.select = kConstant;
    load.mac_mask = kAll;
    load.temporary = 0;
    steps.push_back(load);
    VpInstruction scale = WithConstant(Out(kMul, kDiffuse, kAll), 100, true);
    scale.a.select = kTemporary;
    scale.a.temporary = 0;
    steps.push_back(scale);
  } else {
    steps.push_back(WithConstant(FromInput(Out(kMul, kDiffuse, kAll), 1), 98, true));
  }
  steps.push_back(Final(FromInput(Out(kMov, kTexture0, kAll), 2)));
  return Words(steps);
}

constexpr uint32_t kMad = 4;
constexpr uint32_t kRcc = 3;  // the reciprocal, clamped
constexpr uint32_t kW = 1, kZ = 2;
constexpr uint32_t kLevelOrigin = 96, kLevelRows = 97;  // registers 0 and 1..4 of the title's numbering
constexpr uint32_t kBoneRows = 10;                      // the first bone slot's matrix, register -86
constexpr uint32_t kHalfDisplay = 0;                    // the display's half size, set at device creation
constexpr uint32_t kPositionIn = 0, kColourIn = 1, kTextureIn = 9;
constexpr uint32_t kSge = 12;  // a >= b, component by component: 1 or 0

VpInstruction ToTemporary(VpInstruction in, uint32_t t, uint32_t mask) {
  in.mac_mask = mask;
  in.temporary = t;
  return in;
}
VpInstruction Temp(VpInstruction in, VpOperand VpInstruction::*operand, uint32_t t,
                   std::array<uint32_t, 4> swizzle = {0, 1, 2, 3}) {
  (in.*operand).select = kTemporary;
  (in.*operand).temporary = t;
  (in.*operand).swizzle = swizzle;
  return in;
}

// The four rows of a transform applied to a point: R1 = p.x * row 0 + p.y * row 1 + p.z * row 2 +
// row 3, the point in temporary `from` or the position input (from < 0). Then the screen
// position: the clip x and y over w, moved by the half display into pixels, z over w, and w.
std::vector<VpInstruction> Transformed(int from, uint32_t rows) {
  constexpr std::array<uint32_t, 4> kXs = {0, 0, 0, 0}, kYs = {1, 1, 1, 1}, kZs = {2, 2, 2, 2}, kWs = {3, 3, 3, 3};
  auto point = [&](VpInstruction in, const std::array<uint32_t, 4>& swizzle) {
    return from < 0 ? FromInput(in, kPositionIn, swizzle) : Temp(in, &VpInstruction::a, uint32_t(from), swizzle);
  };
  VpInstruction mul;
  mul.mac = kMul;
  VpInstruction mad;
  mad.mac = kMad;
  VpInstruction add;
  add.mac = kAdd;
  VpInstruction rcc;
  rcc.ilu = kRcc;
  rcc.ilu_mask = kX;
  rcc.temporary = 2;
  rcc = Temp(rcc, &VpInstruction::c, 1, kWs);
  return {
      ToTemporary(WithConstant(point(mul, kXs), rows, true), 1, kAll),
      Temp(ToTemporary(WithConstant(point(mad, kYs), rows + 1, true), 1, kAll), &VpInstruction::c, 1),
      Temp(ToTemporary(WithConstant(point(mad, kZs), rows + 2, true), 1, kAll), &VpInstruction::c, 1),
      ToTemporary(WithConstant(Temp(add, &VpInstruction::a, 1), rows + 3, false), 1, kAll),
      rcc,
      WithConstant(Temp(Temp(Out(kMad, kPosition, kXY), &VpInstruction::a, 1), &VpInstruction::b, 2, kXs), kHalfDisplay,
                   false),
      Temp(Temp(Out(kMul, kPosition, kZ), &VpInstruction::a, 1), &VpInstruction::b, 2, kXs),
      Temp(Out(kMov, kPosition, kW), &VpInstruction::a, 1),
  };
}

// Program 3, the level's meshes: the vertex (fixed units) moved to the mesh's origin (register 0)
// through the mesh's view rows (registers 1..4); the texture coordinate as it comes; white (the
// position compared with itself).
std::vector<uint32_t> LevelProgram() {
  VpInstruction add;
  add.mac = kAdd;
  std::vector<VpInstruction> steps = {
      ToTemporary(WithConstant(FromInput(add, kPositionIn), kLevelOrigin, false), 0, kAll)};
  for (const VpInstruction& in : Transformed(0, kLevelRows)) steps.push_back(in);
  steps.push_back(FromInput(Out(kMov, kTexture0, kXY), kTextureIn));
  VpInstruction white = FromInput(Out(kSge, kDiffuse, kAll), kPositionIn);  // the position against itself
  white.b = white.a;
  steps.push_back(Final(white));
  return Words(steps);
}

// The model shadows' two programs. Program 4 lays the section points into the shadow texture:
// the point through the light matrix (registers -95..-92, title numbering), whose rows carry the
// point turned by the model's heading into the texture's texels and into the light entry's band,
// stands where it lands, in the texture's pixels; its colour is the pass's grey (input 2, which
// the pass gives every point). Program 5 lays each band on the floor: the quad's corner through
// the rows of its register (the disc's own, the scene's view carried to the shadow's place) to the screen,
// nearer than anything (the floor it lies on would hide half of it), its texture coordinate and
// the grey as they come.
constexpr uint32_t kLightRows = 1;  // registers -95..-92 of the title's numbering
constexpr uint32_t kGreyIn = 2;

std::vector<uint32_t> ShadowPointProgram() {
  std::vector<VpInstruction> steps = Transformed(-1, kLightRows);
  steps.resize(4);  // the point through the rows, in R1
  steps.push_back(Temp(Out(kMov, kPosition, kAll), &VpInstruction::a, 1));
  steps.push_back(Final(FromInput(Out(kMov, kDiffuse, kAll), kGreyIn)));
  return Words(steps);
}

std::vector<uint32_t> ShadowQuadProgram(uint32_t quadRows) {
  std::vector<VpInstruction> steps = Transformed(-1, quadRows);
  VpInstruction nearest = Out(kMov, kPosition, kZ);  // the display constant's z, 0
  nearest.constant = kHalfDisplay;
  nearest.a.select = kConstant;
  nearest.a.swizzle = {2, 2, 2, 2};
  steps[6] = nearest;
  steps.push_back(FromInput(Out(kMov, kTexture0, kXY), 1));
  steps.push_back(Final(FromInput(Out(kMov, kDiffuse, kAll), kGreyIn)));
  return Words(steps);
}

// Program 0, the models: the vertex through its first bone slot's matrix (registers -86..-83,
// the bone's pose carried through the model's world, view and projection); the texture
// coordinate as it comes; the vertex colour.
std::vector<uint32_t> ModelProgram() {
  std::vector<VpInstruction> steps = Transformed(-1, kBoneRows);
  steps.push_back(FromInput(Out(kMov, kTexture0, kXY), kTextureIn));
  steps.push_back(Final(FromInput(Out(kMov, kDiffuse, kAll), kColourIn)));
  return Words(steps);
}

void StoreWord(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

// A pixel-shader definition of one combiner stage: r0 = the diffuse colour times the first
// texture's (textured) or times 1, and the final combiner passes r0 on.
std::vector<uint8_t> PixelShaderDefinition(bool textured) {
  std::vector<uint8_t> d(240, 0);
  StoreWord(d, 0, textured ? 0x18140000 : 0x14300000);    // alpha: t0.a * v0.a, or v0.a * 1
  StoreWord(d, 32, 0x0000000C);                           // final: D = r0
  StoreWord(d, 36, 0x00001C00);                           // final: G = r0.a
  StoreWord(d, 104, 0x000000C0);                          // alpha: the product into r0
  StoreWord(d, 136, textured ? 0x08040000 : 0x04200000);  // colour: t0 * v0, or v0 * 1
  StoreWord(d, 180, 0x000000C0);                          // colour: the product into r0
  StoreWord(d, 212, 1);                                   // one stage
  StoreWord(d, 216, textured ? 1 : 0);                    // stage 0 samples a 2D texture
  return d;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

// Data placed in the image must not lie on anything the program declares there (a constant of
// the image, or for the compiled code's variables a word of the title's data too).
void CheckUndeclared(uint32_t at, size_t size, bool words = false) {
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if ((d.kind == guest::DataKind::kImage || words) && !guest::IsUnlocatedData(d.address) && d.address < at + size &&
        at < d.address + d.size)
      throw std::logic_error(std::string("the disc's data at ") + Hex(at) + " lies on " + d.name);
}

uint32_t Place(SyntheticDisc& d, const std::vector<uint8_t>& bytes) {
  const uint32_t at = d.image.PlaceConstant(bytes);
  CheckUndeclared(at, bytes.size());
  return at;
}
uint32_t PlaceText(SyntheticDisc& d, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return Place(d, bytes);
}

std::vector<uint8_t> FloatBytes(float f) {
  std::vector<uint8_t> b(4);
  std::memcpy(b.data(), &f, 4);
  return b;
}
std::vector<uint8_t> DoubleBytes(double v) {
  std::vector<uint8_t> b(8);
  std::memcpy(b.data(), &v, 8);
  return b;
}
std::vector<uint8_t> WordBytes(uint32_t v) {
  std::vector<uint8_t> b(4);
  StoreWord(b, 0, v);
  return b;
}

// The program's unlocated value of the image of a name.
const guest::DataDeclaration& DeclarationOf(const std::string& name) {
  for (const guest::DataDeclaration& d : guest::DataDeclarations())
    if (d.kind == guest::DataKind::kImage && guest::IsUnlocatedData(d.address) && name == d.name) return d;
  throw std::logic_error("the disc's code refers to " + name + ", which the program does not declare");
}
uint32_t ElementBytes(const guest::DataDeclaration& d) {
  return d.type == guest::ValueType::kText && d.stride ? d.stride : d.size;
}

// The bytes a text of an element may take with its terminator: its own, or for a single text (or
// a list's last) those up to the next declaration, at most 256, as the program takes them.
uint32_t TextRoom(const guest::DataDeclaration& d, uint32_t element) {
  const uint32_t stride = ElementBytes(d), at = d.address + element * stride;
  if ((element + 1) * stride < d.size) return stride;
  uint32_t next = at + 256;
  for (const guest::DataDeclaration& o : guest::DataDeclarations())
    if (o.address > at && o.address < next) next = o.address;
  return std::max(stride, next - at);
}

// Where the compiled code's variables are: words of the data no declaration claims and the
// disc never writes (only their addresses are in the code).
constexpr uint32_t kCompiledVariablesBegin = ImageBuilder::kDataEnd - 0x8000;
constexpr uint32_t kCompiledVariablesEnd = ImageBuilder::kDataEnd - 0x100;  // the kernel's thunk follows
constexpr uint32_t kCompiledVariableBytes = 0x40;

// The code addresses the image's virtual tables hold: the program binds a routine at each when it
// reads the tables at start-up.
std::set<uint32_t> SlotRoutines(const SyntheticDisc& d) {
  std::set<uint32_t> routines;
  for (const contracts::ImageSlot& s : contracts::ImageSlots()) {
    const uint32_t a = d.image.ReadU32(s.vtable + 4 * s.slot);
    if (a >= ImageBuilder::kCodeBegin && a < ImageBuilder::kCodeEnd) routines.insert(a);
  }
  return routines;
}

// Where the compiled routines whose entries are not known here go: stretches of the code from
// here up that hold no routine of the program, no byte the disc wrote and no address a virtual
// table of the image holds (a routine bound there at start-up would end the walk of the code over
// it), with room after each so that a walk of its code ends at its last byte rather than running
// into the next.
constexpr uint32_t kFreeCodeBegin = 0x100000;
uint32_t FreeCode(const SyntheticDisc& d, const std::set<uint32_t>& slotRoutines, uint32_t& next, uint32_t size) {
  for (uint32_t at = (next + 15) & ~15u; at + size + 16 < ImageBuilder::kCodeEnd; at += 16) {
    bool free = d.image.Unwritten(at, size + 16) &&
                slotRoutines.lower_bound(at) == slotRoutines.lower_bound(at + size + 16);
    for (uint32_t a = at; a < at + size + 16 && free; ++a) free = dispatch::FindFunction(a) == nullptr;
    if (free) {
      next = at + size + 16;
      return at;
    }
  }
  throw std::logic_error("the image's code has no free stretch of " + std::to_string(size) + " bytes");
}

// The disc's own values: those its names fix, and for everything else the compiled code hands on
// a value drawn for it (a name or a format within its storage; a number or table as the program
// stands in, which the disc's behaviour needs as it is).
class OwnValues {
 public:
  OwnValues(SyntheticDisc& d, NameDraw& draw) : d_(d), draw_(draw) {}

  void SetText(const std::string& key, const std::string& text) { values_[key] = {text, true}; }
  void SetBytes(const std::string& key, std::vector<uint8_t> bytes) { values_[key] = {std::string(bytes.begin(), bytes.end()), false}; }

  // Places the value of a single declaration now (the first of the free constants, for a record
  // whose storage the program fills from all the bytes that follow it there).
  void PlaceFirst(const std::string& declaration) { AddressOf(ParseDataSymbol("L_" + declaration)); }

  // The address of the disc's value of a symbol's elements (placed once).
  uint32_t AddressOf(const DataSymbol& s) {
    const guest::DataDeclaration& decl = DeclarationOf(s.declaration);
    const bool list = ElementBytes(decl) < decl.size;
    const std::string key = list ? s.declaration + "[" + std::to_string(s.elements[0]) + "]" : s.declaration;
    auto placed = placed_.find(key);
    if (placed != placed_.end()) return placed->second;
    auto value = values_.find(key);
    if (value == values_.end()) value = values_.emplace(key, Drawn(decl, s.elements[0])).first;
    const auto& [bytes, text] = value->second;
    if (s.number) {
      // A number the code writes into its instructions: the instruction holds it.
      if (text || bytes.size() != 4) throw std::logic_error("the disc's " + key + " is no number of four bytes");
      uint32_t number = 0;
      std::memcpy(&number, bytes.data(), 4);
      d_.ownValues[key] = std::vector<uint8_t>(bytes.begin(), bytes.end());
      return placed_[key] = number;
    }
    if (text && bytes.size() + 1 > TextRoom(decl, s.elements[0]))
      throw std::logic_error("the disc's " + key + " \"" + bytes + "\" does not fit its storage");
    const uint32_t at = text ? PlaceText(d_, bytes) : Place(d_, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    for (uint32_t e : s.elements) d_.ownValues[list ? s.declaration + "[" + std::to_string(e) + "]" : key] =
        std::vector<uint8_t>(bytes.begin(), bytes.end());
    return placed_[key] = at;
  }

 private:
  std::pair<std::string, bool> Drawn(const guest::DataDeclaration& decl, uint32_t element) {
    const uint32_t stride = ElementBytes(decl);
    const size_t from = std::min<size_t>(size_t(element) * stride, decl.initial.size());
    if (decl.type != guest::ValueType::kText) {
      std::string bytes(decl.initial.begin() + long(from), decl.initial.begin() + long(std::min<size_t>(from + stride, decl.initial.size())));
      bytes.resize(stride, '\0');
      return {bytes, false};
    }
    std::string standIn;
    for (size_t i = from; i < from + stride && i < decl.initial.size() && decl.initial[i]; ++i) standIn.push_back(char(decl.initial[i]));
    const size_t most = std::min<size_t>(TextRoom(decl, element) - 1, 15);
    if (standIn.find('%') != std::string::npos) return {draw_.Format(standIn, most), true};
    return {draw_.Name(std::min<size_t>(3, most), most), true};
  }

  SyntheticDisc& d_;
  NameDraw& draw_;
  std::map<std::string, std::pair<std::string, bool>> values_;  // the bytes, and whether they are a text
  std::map<std::string, uint32_t> placed_;
};

// What the placement of the compiled objects keeps from one object to the next.
struct CompiledPlacement {
  uint32_t nextVariable = kCompiledVariablesBegin;
  uint32_t nextCode = kFreeCodeBegin;
  std::map<std::string, uint32_t> routines;  // in_ routines, by name
  std::set<uint32_t> slotRoutines;           // where the program binds the image's slots' routines
  uint32_t stackCookie = 0;                  // the C runtime's stack cookie, one word for every object
};

// Places a compiled object's routines at their entries and its references where the disc puts
// their values.
void PlaceCompiled(SyntheticDisc& d, const char* file, const GuestBuild& build, OwnValues& own, CompiledPlacement& p) {
  const CompiledObject& o = FindCompiledObject(file, build);
  CompiledCode code({o.bytes, o.size});
  std::map<std::string, uint32_t> placed;
  CodeSite site;
  site.write = [&](uint32_t at, const std::vector<uint8_t>& bytes) { d.image.Bytes(at, bytes); };
  // The compiled code's own data (literal pools, tables) is written with its references linked.
  site.placeConstant = [&](const std::vector<uint8_t>& bytes) {
    const uint32_t at = d.image.ReserveConstant(uint32_t(bytes.size()));
    CheckUndeclared(at, bytes.size());
    return at;
  };
  site.dataAddress = [&](const DataSymbol& s) -> uint32_t {
    auto known = placed.find(s.name);
    if (known != placed.end()) return known->second;
    uint32_t at = 0;
    if (s.name == kStackCookieVariable && p.stackCookie) {
      at = p.stackCookie;
    } else if (s.name.rfind("v_", 0) == 0) {
      at = p.nextVariable;
      p.nextVariable += kCompiledVariableBytes;
      if (p.nextVariable > kCompiledVariablesEnd) throw std::logic_error("the compiled code's variables run past the data");
      CheckUndeclared(at, kCompiledVariableBytes, true);
      if (s.name == kStackCookieVariable) p.stackCookie = at;
    } else if (s.name.rfind("k_", 0) == 0) {
      at = Place(d, std::vector<uint8_t>(64, 0));
    } else {
      at = own.AddressOf(s);
    }
    return placed[s.name] = at;
  };
  site.virtualEntry = [](uint32_t, uint32_t, uint32_t) -> uint32_t {
    throw std::logic_error("the disc places no routine of a virtual slot");
  };
  site.freeEntry = [&](const std::string& name, uint32_t size) {
    return p.routines[name] = FreeCode(d, p.slotRoutines, p.nextCode, size);
  };
  // A routine longer than its room at its entry lies in free code behind a jump there.
  site.bodyEntry = [&](const std::string&, uint32_t size) { return FreeCode(d, p.slotRoutines, p.nextCode, size); };
  site.placedEntry = [&](const std::string& name) -> uint32_t {
    auto it = p.routines.find(name);
    if (it == p.routines.end()) throw std::logic_error("the disc calls " + name + " before it places it");
    return it->second;
  };
  for (const PlacedRoutine& r : code.Place(site)) {
    const auto slot = p.slotRoutines.upper_bound(r.entry);
    if (slot != p.slotRoutines.end() && *slot < r.entry + r.size)
      throw std::logic_error("the disc's routine " + r.name + " lies over the address " + std::to_string(*slot) +
                             " a virtual table of the image holds");
  }
}

// The twelve vertex programs back to back (the models', 0, the screen's images, 2, the level's
// meshes, 3, the model shadows', 4 and 5 (its quad's rows from register `quadRows` on), and the
// movies' shapes, 11 and 12, have instructions; the rest are empty), in the block's order.
std::vector<uint8_t> VertexProgramImages(uint32_t quadRows) {
  std::map<int32_t, std::vector<uint32_t>> programs = {{0, ModelProgram()},
                                                       {2, ScreenProgram()},
                                                       {3, LevelProgram()},
                                                       {4, ShadowPointProgram()},
                                                       {5, ShadowQuadProgram(quadRows)},
                                                       {11, ShapeProgram(true)},
                                                       {12, ShapeProgram(false)}};
  std::vector<uint8_t> block;
  for (int32_t number : {9, 2, 8, 5, 6, 4, 0, 7, 3, 10, 11, 12}) {
    const std::vector<uint32_t>& words = programs[number];  // empty where the disc draws nothing with it
    const size_t at = block.size();
    block.resize(at + 4 + 4 * words.size(), 0);
    block[at + 2] = uint8_t(words.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) StoreWord(block, at + 4 + 4 * i, words[i]);
  }
  return block;
}

// The fourteen pixel-shader definitions: definition 12 is pixel shader 11's, the shapes', and
// definition 5 pixel shader 2's, the model shadows' points (the table's entry k names definition
// 1, 2, 5, 6, 7, 4, 8, 0, 9, 10, 11, 12, 13, 3): untextured; the rest sample their texture.
std::vector<uint8_t> PixelShaderDefinitions() {
  std::vector<uint8_t> definitions;
  for (int i = 0; i < 14; ++i) {
    const std::vector<uint8_t> one = PixelShaderDefinition(i != 12 && i != 5);
    definitions.insert(definitions.end(), one.begin(), one.end());
  }
  return definitions;
}

// The Direct3D library's register method of each render state 0..91, for the states the title's
// drawing sets: alpha-blend enable, source and destination factor, depth-write enable, blend
// operation (the rest write nothing the draws read).
std::vector<uint8_t> RegisterMethods() {
  std::vector<uint8_t> methods(92 * 4, 0);
  for (const auto& [state, method] : {std::pair{59, 0x304}, {62, 0x344}, {63, 0x348}, {64, 0x35C}, {74, 0x350}})
    StoreWord(methods, 4 * size_t(state), 0x40000 + uint32_t(method));
  return methods;
}

// The dirty masks of a table of `entries` states, of which first..last are marked by theirs: each of
// those one bit of the dirty word above the four texture stages' own, the rest 0.
std::vector<uint8_t> DirtyMasks(size_t entries, size_t first, size_t last) {
  std::vector<uint8_t> masks(4 * entries, 0);
  for (size_t i = first; i <= last; ++i) StoreWord(masks, 4 * i, 1u << (4 + (i - first) % 28));
  return masks;
}

// A table of pointers to texts the disc places.
std::vector<uint8_t> PointerTable(SyntheticDisc& d, const std::vector<std::string>& texts) {
  std::vector<uint8_t> table;
  for (const std::string& text : texts) {
    table.resize(table.size() + 4);
    StoreWord(table, table.size() - 4, PlaceText(d, text));
  }
  return table;
}

}  // namespace

void WriteGameData(SyntheticDisc& d, NameDraw& draw, const GuestBuild& build) {
  const DiscNames& n = d.names;
  OwnValues own(d, draw);
  auto list = [&](const std::string& name, std::initializer_list<std::pair<int, std::string>> texts) {
    for (const auto& [i, text] : texts) own.SetText(name + "[" + std::to_string(i) + "]", text);
  };
  list("kFrontEndStartupItems", {{0, n.startupPack}, {1, n.enterMovie}, {3, n.screenMovie}});
  // The hero movie is not among the opened front end's items: its load ends in the first scale
  // mode, and the opened front end lays its movies out in the second.
  list("kFrontEndOpenItems", {{0, n.openPack}, {1, n.mainMenuMovie}, {3, n.mainMenuMovie}, {5, n.otherMenuMovie},
                              {7, n.mainMenuMovie}});
  list("kFrontEndMovieNames", {{0, n.enterMovie}, {1, n.mainMenuMovie}, {2, n.otherMenuMovie}, {3, n.screenMovie},
                               {4, n.heroMovie}});
  list("kFrontEndFixedLevelNames", {{0, n.fixedLevelNames[0]}, {1, n.fixedLevelNames[1]}});
  // The menu commands: the routing prefixes and each routine's names (the players' set-up among
  // the game-action routine's).
  for (size_t i = 0; i < 4; ++i) own.SetText("kFrontEndCommandPrefixes[" + std::to_string(i) + "]", n.routingPrefixes[i]);
  const char* families[8] = {"GameState", "Option", "GameFlag", "Label", "EarlyLetter", "MiddleLetter", "GameAction",
                             "LateLetter"};
  for (size_t f = 0; f < 8; ++f)
    for (size_t i = 0; i < n.commandNames[f].size(); ++i)
      own.SetText(std::string("k") + families[f] + "CommandNames[" + std::to_string(i) + "]", n.commandNames[f][i]);
  // The packs: the fix-up's prefix and markers, the kinds' extensions.
  for (size_t i = 0; i < 5; ++i) own.SetText("kPackNamePrefixes[" + std::to_string(i) + "]", n.packNamePrefixes[i]);
  for (size_t i = 0; i < 12; ++i) own.SetText("kPackItemExtensions[" + std::to_string(i) + "]", n.kindExtensions[i]);
  // The front end's sound, the session's movie, levels, callback and pack, the shadows' pack and
  // items, the level scripts' names, the late-letter routine's variable and the set text it stores,
  // the samples' ending and loop marker, the sound records' extension, the pack paths, the movie
  // path's format.
  const std::pair<const char*, const std::string*> texts[] = {
      {"kFrontEndOpenSoundName", &n.openSound},           {"kSessionMovieMarked", &n.sessionMovieMarked},
      {"kSessionStartDestination", &n.frontEndLevel},     {"kSessionTimeoutDestination", &n.idleLevel},
      {"kSessionEndDestination", &n.gameLevel},           {"kSessionCallbackName", &n.sessionCallback},
      {"kSessionPackName", &n.startupPack},               {"kShadowPackName", &n.shadowPack},
      {"kShadowModelItemName", &n.shadowModelItem},       {"kShadowTextureItemName", &n.shadowTextureItem},
      {"kShadowPassItemName", &n.shadowPassItem},         {"kLevelPackFormat", &n.scriptPackFormat},
      {"kLevelScriptName", &n.levelScript},               {"kLevelEntryName1", &n.levelEntryFirst},
      {"kLevelEntryName2", &n.levelEntrySecond},          {"kObjectTableName", &n.objectTable},
      {"kScreenChangeVariable", &n.screenChangeVariable}, {"kFrontEndSetText", &n.setText},
      {"kSampleExtension", &n.sampleExtension},           {"kSampleLoopMarker", &n.sampleLoopMarker},
      {"kSoundRecordExtension", &n.kindExtensions[5]},    {"kPathFormatDisc", &n.pathFormatDisc},
      {"kPathFormatPlain", &n.pathFormatPlain},           {"kMoviePathFormat", &n.moviePathFormat}};
  for (const auto& [name, text] : texts) own.SetText(name, *text);
  own.SetBytes("kSessionScreenTable", PointerTable(d, {n.screens.begin(), n.screens.end()}));
  own.SetBytes("kSessionScreenVolume", FloatBytes(0.75f));
  // The movie path's words, which point at its folder and its ending.
  own.SetBytes("kMoviePathSecondWord", WordBytes(PlaceText(d, n.moviePathPrefix)));
  own.SetBytes("kMoviePathFirstWord", WordBytes(PlaceText(d, n.moviePathSuffix)));
  // Numbers of the disc's own, each drawn where the level still looks and sounds as the tests see it: the
  // shadow's grey above one (its points take the whole floor's colour away); its points' scales
  // (the shadow scale's factor within a sixteenth of the program's and the axis scale at most the
  // program's, so that the points stay inside their band and a texel of the shadow spans under two
  // units of the floor, the size factor within a thirty-second of 64 over the axis scale, which
  // keeps the shadow on the floor near its size), the band's place and step within fractions of a
  // texel of the bands the quads lay (the fourth band's points within half a texel of its quad's
  // middle, so that the shadow stays round the hero's place), its depth short of half way to the far plane,
  // the projection's, the direction bytes', the offset's and the fade's scales (which no program
  // of the disc reads) near 1; the model drawing's fade (unchanged at the levels the way draws
  // at); the objects' sweep margin of the program's order; the composite's shader mode one whose
  // definition samples its texture, and the quads' register one no other program of the disc
  // reads (its program 5 reads the quad's rows there).
  auto pick = [&](std::initializer_list<float> choices) { return *(choices.begin() + draw.Below(uint32_t(choices.size()))); };
  const float axisScale = pick({7.0f, 7.25f, 7.5f, 7.75f});
  const std::pair<const char*, float> numbers[] = {
      {"kShadowGrey", pick({1.0625f, 1.125f, 1.1875f, 1.25f})},
      {"kShadowScaleFactor", pick({0.234375f, 0.2421875f, 0.2578125f, 0.265625f})},
      {"kShadowAxisScale", axisScale},
      {"kShadowSizeFactor", 64.0f / axisScale * pick({0.96875f, 0.984375f, 1.015625f, 1.03125f})},
      {"kShadowBandBase", 64.0f + pick({-0.25f, -0.125f, 0.125f, 0.25f})},
      {"kShadowBandStep", 128.0f + pick({-0.0625f, -0.03125f, 0.03125f, 0.0625f})},
      {"kShadowBandDepth", pick({0.125f, 0.25f, 0.375f})},
      {"kShadowProjection", pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f, 1.375f})},
      {"kShadowDirection", pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f, 1.375f})},
      {"kShadowOffset", pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f, 1.375f})},
      {"kShadowFadeA", pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f, 1.375f})},
      {"kShadowFadeB", pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f, 1.375f})},
      {"kFadeBase", 62.0f},
      {"kFadeStep", 1.0f / 62},
      {"kSlideEpsilon", pick({0.005f, 0.0075f, 0.0125f, 0.015f, 0.02f})}};
  for (const auto& [name, value] : numbers) own.SetBytes(name, FloatBytes(value));
  // The music channels' rings (whole read units of 0x12000 bytes, at least two, which the streams'
  // service needs), their gains and the volume floor.
  std::vector<uint8_t> rings, gains;
  for (int channel = 0; channel < 3; ++channel) {
    const std::vector<uint8_t> ring = WordBytes(0x12000u * (2 + 3 * uint32_t(channel) + draw.Below(3)));
    const std::vector<uint8_t> gain = FloatBytes(pick({0.5f, 0.625f, 0.75f, 0.875f}));
    rings.insert(rings.end(), ring.begin(), ring.end());
    gains.insert(gains.end(), gain.begin(), gain.end());
  }
  own.SetBytes("kMusicRingSizeTable", rings);
  own.SetBytes("kMusicGainTable", gains);
  own.SetBytes("kMusicVolumeFloor", FloatBytes(pick({0.0001f, 0.0002f, 0.0005f})));
  // The sounds' distances (the selection sound follows the listener, at no distance) and their
  // volume scale, low enough that the selection sound's level stays below full (its gain of the
  // level table and the options' volume times the scale below 1).
  own.SetBytes("kSoundNearDistance", FloatBytes(pick({6.0f, 8.0f, 12.0f, 16.0f})));
  own.SetBytes("kSoundFarDistance", FloatBytes(pick({80.0f, 120.0f, 160.0f})));
  own.SetBytes("kSoundVolumeScale", FloatBytes(pick({0.625f, 0.75f, 0.875f, 1.125f, 1.25f})));
  // The key the front end's start-up hands the text database's table count: a lookup record of
  // the disc's own, whose name is empty, as the program's stand-in is.
  own.SetBytes("kFrontEndTextSourceKey", WordBytes(Place(d, std::vector<uint8_t>(8, 0))));
  const uint32_t shaderModes[] = {0, 1, 3, 5, 6, 7, 8, 9, 10, 12, 13};  // not 2 or 11, whose definitions sample nothing
  own.SetBytes("kShadowCompositeShaderMode", WordBytes(shaderModes[draw.Below(uint32_t(std::size(shaderModes)))]));
  const int32_t quadRegister = -76 + 4 * int32_t(draw.Below(15));  // -76..-20: no other program reads them
  own.SetBytes("kShadowQuadRegister", WordBytes(uint32_t(quadRegister)));
  // The texture records' flag byte: the high byte of their 16-bit flags at +4, as the disc's packs
  // lay every texture record and the title's texture cache reads them, so the disc's value is 5.
  own.SetBytes("kTextureFlagByteOffset", WordBytes(5));
  // The full-screen triangle's extents a little past the program's, so that it still covers the
  // whole of the target it is drawn into.
  own.SetBytes("kTriangleExtentX", FloatBytes(pick({648.0f, 656.0f, 672.0f})));
  own.SetBytes("kTriangleExtentY", FloatBytes(pick({488.0f, 496.0f, 512.0f})));
  // The render device's programs and tables: the program takes the vertex programs' whole room
  // from where the block begins, so it begins where that room lies inside the constants.
  own.SetBytes("kVertexProgramImages", VertexProgramImages(uint32_t(quadRegister + 96)));
  own.PlaceFirst("kVertexProgramImages");
  own.SetBytes("kPixelShaderDefinitions", PixelShaderDefinitions());
  own.SetBytes("kRegisterMethodTable", RegisterMethods());
  own.SetBytes("kRenderStateDirtyMasks", DirtyMasks(166, 92, 135));
  own.SetBytes("kTextureStageDirtyMasks", DirtyMasks(32, 12, 21));
  // The hero table's number keys: texts of the disc's own for levels 0..20.
  std::vector<std::string> keys;
  for (int i = 0; i <= 20; ++i) keys.push_back(draw.Name(2, 3));
  own.SetBytes("kNumberKeys", PointerTable(d, keys));
  // The platform layer's, the glyphs', the screen scaling's and the hero table's numbers, each other
  // than the program's stand-in and as the way needs it: an identity gamma ramp (1/256 steps
  // scaled by 256, rounded by a quarter, the exponent's base twice the brightness above 1), the
  // glyphs and screen-space draws a little nearer than 0, their colour and alpha scales each a
  // little off 1/255 (full bytes still near 1), glyph texels a 2048th short of the
  // normalised texture, hash tables a little fuller than the stand-ins', a missing number -0, the
  // scene's aspect a sixteenth wider and the two aspects it multiplies within a 256th of the stand-ins', the safe
  // area's field scales and the unit scales within what rounds the screen's pixels as the stand-ins
  // do, the map's tiles a sixteenth of a texel smaller, from 3/8 of a texel in and to 3/8 short of
  // their size, a slow frame from
  // 30 ms, the sticks' full deflection
  // still beyond 0.9 and their directions from 0.375, an axis's dead zone of an eighth and its gain a
  // sixteenth above 1, an idle axis, a rounding reference and a
  // lower bound at -0 or below the stat tables' zeros.
  for (const auto& [name, value] : std::initializer_list<std::pair<const char*, float>>{
           {"kGammaBase", 1.015f},
           {"kRampInputStep", 1.0f / 256.0f},
           {"kRampOutputScale", 256.0f},
           {"kRampRounding", 0.25f},
           {"kAspectMultiplier", 1.0625f},
           {"kMapTexNearOffset", 0.375f},
           {"kMapTileTexels", 15.9375f},
           {"kMapTexFarOffset", 15.5625f},
           {"kStickScale", 1.0f / 127.0f},
           {"kStickDeadZone", 0.2f},
           {"kStickGain", 1.25f},
           {"kStickUpper", 0.375f},
           {"kStickLower", -0.375f},
           {"kIdleReference", -0.0f},
           {"kAxisDeadZone", 0.125f},
           {"kAxisGain", 1.0625f},
           {"kScreenRoundingSign", -0.0f},
           {"kTrackLowerBound", -1.0f},
           {"kTrackUpperBound", 900.0f},
           {"kRankScale", 100.0f},
           {"kGlyphVertexDepth", 0.0625f},
           {"kScreenVertexDepth", 0.03125f},
           {"kGlyphColourScale", 0.00390625f},
           {"kGlyphAlphaScale", 0.0039215f},
           {"kScreenColourScale", 0.003921f},
           {"kScreenAlphaScale", 0.0039062f},
           {"kGlyphTexelNumerator", 0.99951171875f},
           {"kHashLoadFactor", 1.75f},
           {"kTextIndexLoadFactor", 1.375f},
           {"kTextDefaultFloat", -0.0f},
           {"kAspectStandard", 1.3359375f},
           {"kAspectWide", 1.7734375f},
           {"kProgressiveFieldScale", 0.0498046875f},
           {"kInterlacedFieldScale", 0.0751953125f},
           {"kUnitScaleX0", 1.0f / 640.0f * (1.0f + 1.0f / 65536.0f)},
           {"kUnitScaleX1", 1.0f / 800.0f * (1.0f + 1.0f / 65536.0f)},
           {"kUnitScaleY0", 1.0f / 480.0f * (1.0f + 1.0f / 65536.0f)},
           {"kUnitScaleY1", 1.0f / 480.0f * (1.0f - 1.0f / 65536.0f)}})
    own.SetBytes(name, FloatBytes(value));
  own.SetBytes("kSlowFrameThreshold", DoubleBytes(30.0));
  // The action interpreter's formats, each with its conversion first: the numbers the menu commands
  // set in the movies' variables with the count format are read back as numbers, and a number the
  // scan format reads stops where the format's own text begins.
  own.SetText("kSwfCountFormat", draw.Format("%d", 15, false));
  own.SetText("kSwfScanFormat", draw.Format("%f", 15, false));
  // Its tolerance: the disc's movies do no sums, so any small number of its own.
  own.SetBytes("kSwfIntegralTolerance", FloatBytes(pick({0.0002f, 0.0005f, 0.001f, 0.002f})));
  // The movies' coordinate scale and the transforms' add bias a 512th off the program's (the menus'
  // layout and colours as the tests see them), the clip layers' wide-screen offset a quarter of a
  // unit off, and their frame time in milliseconds a few off a
  // second (the same frame periods at the movies' rates, within a millisecond).
  own.SetBytes("kSwfCoordinateScale", FloatBytes(0.05f * pick({1.0f - 1.0f / 512, 1.0f + 1.0f / 512})));
  own.SetBytes("kSwfAddBiasScale", FloatBytes(0.5f * pick({1.0f - 1.0f / 512, 1.0f + 1.0f / 512})));
  own.SetBytes("kSwfWideScreenOffset", FloatBytes(pick({79.75f, 80.25f})));
  const uint32_t frameTimes[] = {998, 999, 1001, 1002};
  own.SetBytes("kSwfFrameTime", WordBytes(frameTimes[draw.Below(uint32_t(std::size(frameTimes)))]));
  // The front end's shared level name: the level prefix's six characters and level 0, as the
  // movies' levels are named.
  own.SetText("kFrontEndSharedLevelName", draw.Name(6, 6) + "0");
  // The upgrade levels' row keys and the heroes' sub-record names, texts of the disc's own in tables
  // of their addresses (the name table's rows end in the number the hero's number format adds, 0).
  std::vector<std::string> levelKeys;
  for (int i = 0; i < 8; ++i) levelKeys.push_back(draw.Name(3, 7));
  own.SetBytes("kUpgradeLevelKeys", PointerTable(d, levelKeys));
  std::vector<uint8_t> subRecordNames;
  for (int hero = 0; hero < 15; ++hero) {
    std::vector<std::string> row;
    for (int sub = 0; sub < 9; ++sub) row.push_back(draw.Name(3, 7));
    const std::vector<uint8_t> names = PointerTable(d, row);
    subRecordNames.insert(subRecordNames.end(), names.begin(), names.end());
    subRecordNames.resize(subRecordNames.size() + 4, 0);
  }
  own.SetBytes("kHeroSubRecordNameTable", subRecordNames);
  // The projection's scales of a 1280-wide display and of any display wider than 640, near the
  // program's.
  own.SetBytes("kProjectionWide1280", FloatBytes(pick({0.5f, 0.53125f, 0.59375f, 0.625f})));
  own.SetBytes("kProjectionWideMode", FloatBytes(pick({0.96875f, 0.984375f, 1.015625f, 1.03125f})));
  // The display modes as the program's, each one's fifth word (which no routine reads) the disc's own.
  std::vector<uint8_t> modes(DeclarationOf("kDisplayModes").initial.begin(), DeclarationOf("kDisplayModes").initial.end());
  for (uint32_t i = 0; i < 5; ++i) StoreWord(modes, 20 * i + 16, 0x100 * (i + 1) + draw.Below(0x100));
  own.SetBytes("kDisplayModes", modes);
  CompiledPlacement placement;
  placement.slotRoutines = SlotRoutines(d);
  for (const char* file : kDiscCompiledFiles) PlaceCompiled(d, file, build, own, placement);
  // The routines a compiler may write in either of two ways, one way or the other by the seed.
  PlaceCompiled(d, d.choice.seed % 2 ? "pack_item_kinds_loop" : "pack_item_kinds", build, own, placement);
  PlaceCompiled(d, d.choice.seed % 2 ? "render_device_in_definition_order" : "render_device", build, own, placement);
  // What no locator reaches, in the table: the session's background movie and the ambient music's gain.
  for (const auto& [name, text] : {std::pair{"kSessionMovieDefault", n.sessionMovieDefault}}) {
    if (!guest::TableOnlyReason(DeclarationOf(name), 0)) throw std::logic_error(std::string("a locator may find ") + name);
    d.gameData[name] = "\"" + text + "\"";
    d.ownValues[name] = std::vector<uint8_t>(text.begin(), text.end());
  }
  for (const auto& [name, value] : {std::pair{"kAmbientGainScale", 0.8125f}}) {
    if (!guest::TableOnlyReason(DeclarationOf(name), 0)) throw std::logic_error(std::string("a locator may find ") + name);
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    d.gameData[name] = text;
    d.ownValues[name] = FloatBytes(value);
  }
  // The Trace action's command prefix is only in the texts the menu's movie traces (front_end_disc.cpp).
  if (!guest::FoundInFilesWhere(DeclarationOf("kSwfCommandPrefix"), 0))
    throw std::logic_error("the command prefix is no longer found in the movies");
  d.ownValues["kSwfCommandPrefix"] = std::vector<uint8_t>(n.commandPrefix.begin(), n.commandPrefix.end());
}

}  // namespace disc
