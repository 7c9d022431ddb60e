// The level a new game starts on, item by item.
#include "program/hero_level_disc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "host/runtime/globals.h"
#include "program/disc_formats.h"
#include "program/disc_items.h"
#include "program/game_data_disc.h"

namespace disc {

const std::array<uint32_t, 4> kLevelTextureColours = {0xFFE05020, 0xFF30C060, 0xFF4070E0, 0xFFE0D040};
const uint32_t kHeroColour = 0xFFF040F0;

namespace {

constexpr int32_t kFloorHeight = 0;
// The size of the hero's step velocity's two scales (units a step at the full stick).
constexpr float kHeroStepScale = 2.0f;
// The streaming cells' edge, long enough that the view around the origin always wants the cell
// that holds the level's texture, the cell around the origin (column 50, row 50).
constexpr float kLevelCellEdge = 1000.0f;
constexpr int16_t kLevelTextureCell = 50 * 100 + 50;
// The follow camera's distances from the point it looks at (the middle one is the start's).
constexpr float kViewNearDistance = 60.0f, kViewMiddleDistance = 100.0f, kViewFarDistance = 140.0f;

// The level's texture: four quadrants of the colours the frame shows where the mesh lies.
Picture LevelTexture() { return QuadrantPicture(32, 32, kLevelTextureColours); }

// What the level's drawing reads of the image: the draw budget the walk of the level tree keeps
// to, the palette adjustment of decoded textures (none: the grey weight a third, the saturation
// 1), the distance a cell search starts from (a floor ray cast's hit must come below the same
// word, so its start value, the one a ray that walks no patch keeps, is as large), and the
// view: the follow camera's three distances, the frustum's angles (degrees, the factor to a
// half angle in radians), its near and far distances, and the projection's focal scale (the
// frustum's vertical half angle, 30 degrees), depth scale (the 24-bit depth buffer's range),
// near and far planes.
void WriteLevelDrawing(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  image.U32(0x1DE298, 0x20000);
  image.F32(0x1B9CA8, 1.0f / 3.0f);
  image.F32(0x1BB924, 1.0f);
  image.F32(0x1BB9B4, 1.0e30f);
  image.F32(0x1B8AE4, 1.0e30f);
  image.F32(0x1B4A7C, kViewNearDistance);
  image.F32(0x1B4A78, kViewMiddleDistance);
  image.F32(0x1B49F8, kViewFarDistance);
  image.F32(0x1BBD60, float(3.14159265358979323846 / 360));
  image.F32(0x1B4A58, 59.0f);  // the view frustum's angle is this plus one
  image.F32(0x1B49C8, 60.0f);
  image.F32(0x1B4FEC, 1.0f);
  image.F32(0x1B8C98, 2000.0f);
  image.F32(0x1B4E78, 1.7320508f);
  image.F32(0x1B4E7C, 16777215.0f);
  image.F32(0x1B4B34, 4.0f);
  image.F32(0x1B4E80, 2000.0f);
  // The objects' drawing culls the position grid's regions (cells of 256 units from -15360) as
  // boxes this far above and below the eye, widened by the margin.
  image.F32(0x1BA3B0, 15360.0f);
  image.F32(0x1BA3AC, 64.0f);
  image.F32(0x1BA3B4, 1000.0f);
}

// What the follow camera reads of the image as it follows the hero: the share of the way from its
// look point to the hero's place that one step takes across and up, and the most a step moves
// across (the hero runs a few units a frame, so the camera keeps up). The focus frames the heroes
// between their nearest and farthest depths, which start from the first hero, so the camera reads
// neither of the last two words. Their readers are others: 0x1B47A4 is the particle templates'
// gravity factor, the half-height of the box in which a spawn spot looks for objects in its way,
// and one of the values the targeting object sets on a part of the object it calls up; 0x1B4A40
// is the height below every other, from which a mover starts its support ("no support"), which
// the ground probe answers for "no contact" and below which a placed object's step finds "no
// floor".
constexpr float kFollowLookShare = 0.25f, kFollowStepLimit = 8.0f;
constexpr float kTemplateGravityFactor = 10000.0f, kBelowEverything = -100000.0f;

void WriteFollowView(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  image.F32(0x1B4A80, kFollowLookShare);
  image.F32(0x1B4A84, kFollowLookShare);  // up, while a zoom blend runs
  image.F32(0x1B4A88, kFollowLookShare);  // up
  image.F32(0x1B49D4, -kFollowStepLimit);
  image.F32(0x1B49D8, kFollowStepLimit);
  image.F32(0x1B47A4, kTemplateGravityFactor);
  image.F32(0x1B4A40, kBelowEverything);
}

// What holds the hero on the floor besides the wall round the square: its radius, which the image
// holds (also the least step height of the level's sweeps, less than the wall's height), with
// which the sweeps stop the hero where its circle meets the wall.
void WriteHeroFloor(SyntheticDisc& d) { d.image.F32(0x1B4994, kHeroRadius); }

// The hero's shadow: its model's section, a disc of points a unit apart on the floor round the
// model's origin, which the model shadows lay into their texture, and the height above the floor
// below which the hero's drawing lays its shadow (the image's).
std::vector<SectionPoint> HeroShadowPoints() {
  std::vector<SectionPoint> points;
  const int16_t r = int16_t(kHeroShadowRadius);
  for (int16_t y = int16_t(-r); y <= r; ++y)
    for (int16_t x = int16_t(-r); x <= r; ++x)
      if (x * x + y * y <= r * r) points.push_back({x, y, 0, 1});
  return points;
}
constexpr float kShadowHeightLimit = 64.0f;

void WriteHeroShadow(SyntheticDisc& d) { d.image.F32(0x1B3E44, kShadowHeightLimit); }

// The model's half width and half length (world units).
constexpr int16_t kHeroHalfWidth = 6, kHeroHalfLength = 12, kHeroLift = kHeroModelLift;

// The loading display of a level that is not the first: its texts and packs, the flag's
// table and the constants its cloth reads.
void WriteLoadingDisplay(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  const DiscNames& n = d.names;
  image.Text(0x1B4FA4, n.tipKeyFormat, 12);          // the tips' key format
  image.Text(0x1B4F98, n.backgroundPackFormat, 12);  // the level's own background pack
  image.Text(0x1B4E4C, n.captionKey, 16);            // the caption's key
  image.Text(0x1B4F6C, n.loadLogoPack, 16);          // the logo's pack
  image.Text(0x1B4F60, n.backgroundModel, 12);       // the background mesh
  image.Text(0x1B4F54, n.backgroundTexture, 12);
  image.Text(0x1B4F48, n.loadLogoItem, 12);
  // The background: a strip of four corners, drawn with the 508 indices the display draws.
  std::vector<uint8_t> corners(4 * 32, 0);
  std::vector<uint16_t> strip(508);
  for (size_t i = 0; i < strip.size(); ++i) strip[i] = uint16_t(i % 4);
  char backgroundPack[64];
  std::snprintf(backgroundPack, sizeof backgroundPack, n.backgroundPackFormat.c_str(), n.gameLevel.c_str());
  PackBuilder& background = d.packs[backgroundPack];
  background.Add(n.backgroundModel, ModelItem(corners, strip));
  background.Add(n.backgroundTexture, PictureItem(QuadrantPicture(16, 16, {0xFF203040, 0xFF304050, 0xFF405060, 0xFF506070})));
  d.packs[n.loadLogoPack].Add(n.loadLogoItem,
                              PictureItem(QuadrantPicture(32, 16, {0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0, 0xFFE0E0E0})));
  // The flag's class (its deleting destructor and update are the declared slots 1 and 3): both
  // hooks of the update re-lay the flag's top row and pin its lower corners.
  constexpr uint32_t kFlagTable = 0x1B4E68, kFlagHook = 0x1F35F;
  for (uint32_t slot : {0u, 2u}) image.U32(kFlagTable + 4 * slot, kFlagHook);
  // The cloth's constants: the cubic's factor, the grid's rest lengths, pull and velocity
  // factor, the half, the packing scales and the update's step. Its relaxation factor is the
  // floor's sample scale, which the level writes.
  image.F32(0x1B4788, 3.0f);
  image.F32(0x1B4990, 0.5f);
  image.F32(0x1B4F2C, 4.0f);
  image.F32(0x1B49E0, 4.0f);
  image.F32(0x1B4F30, -0.5f);
  image.F32(0x1B4F34, 0.9f);
  image.F32(0x1B4E0C, 64.0f);
  image.F32(0x1B4E10, 127.0f);
  image.F32(0x1B479C, 1.0f);
}

// The hero's packs: the pack every hero's load starts with, and hero 0's own, named after its
// model. The default name has no text of its own in the image, so hero 0's default is the
// text of its first variant's model.
constexpr uint32_t kHeroDefaultAssetsAt = 0x1E35F8;

void WriteHeroPacks(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  image.Text(0x1B8CB4, d.names.heroesPack, 16);
  d.packs[d.names.heroesPack];
  constexpr uint32_t kHeroDefaultAssets = kHeroDefaultAssetsAt, kHeroZeroModel = 0x1BBFEC;
  image.Text(kHeroZeroModel, d.names.heroModels[0], 16);
  image.U32(kHeroDefaultAssets, kHeroZeroModel);  // no further packs: the list's next word is 0
  // Hero 0's model: a flat arrow of one strip, its point the model's forward (-y), lying a little
  // above the floor; one part, drawn with bone 0's matrix; its vertices white, so that the
  // colour its texture gives shows. Its model and texture items are the asset's name but for its
  // last three characters, then the image's suffix for the model (the model kind's extension)
  // or the render pack's texture extension.
  constexpr int kModel = 1, kTexture = 2;
  image.Text(0x1B4B10, d.names.Extension(kModel), 4);
  const std::string& asset = d.names.heroModels[0];
  const std::string stem = asset.substr(0, asset.size() - 3);
  constexpr std::array<float, 4> kWhite = {1.0f, 1.0f, 1.0f, 1.0f};
  const std::vector<ModelVertex> arrow = {{-kHeroHalfWidth, kHeroHalfLength, kHeroLift, 0.0f, 0.0f, kWhite},
                                          {kHeroHalfWidth, kHeroHalfLength, kHeroLift, 1.0f, 0.0f, kWhite},
                                          {0, int16_t(-kHeroHalfLength), kHeroLift, 0.5f, 1.0f, kWhite}};
  PackBuilder& hero = d.packs[asset];
  hero.Add(stem + d.names.Extension(kModel), ModelItem(ModelVertices(arrow), {0, 1, 2}, true, HeroShadowPoints()));
  hero.Add(stem + d.names.Extension(kTexture),
           PictureItem(QuadrantPicture(8, 8, {kHeroColour, kHeroColour, kHeroColour, kHeroColour})));
}

// The heroes' animation tables: a pointer per hero index, each to a table of 8-byte entries
// (the reach of move k, then its animation record or 0), word 0 of entry 0 the hero's asset
// name. Hero 0's table has a small record at each move whose timing its construction sets and at
// each move of the track sets its animation player starts and switches to (standing, turning and
// moving, on foot and hovering); the other heroes have none, which their construction skips.
constexpr uint32_t kHeroAnimationTables = 0x1E35B8, kHeroCount = 15;
constexpr uint32_t kHeroMoveCount = 96;  // the highest move the construction reads is 94
constexpr int32_t kHeroClipFrames = 8;
constexpr uint32_t kHeroClipBytes = 80;  // a clip with no bones: its counts, then zeros
constexpr uint32_t kTimedMoves[] = {3, 4, 7, 32, 33, 34, 36, 37, 39, 42, 43, 47, 86, 94};
constexpr uint32_t kTrackSetMoves[] = {1, 35, 41, 66, 69, 82, 83, 87, 88};

void WriteHeroAnimationTables(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  for (uint32_t hero = 0; hero < kHeroCount; ++hero) {
    std::vector<uint8_t> table(8 * kHeroMoveCount, 0);
    auto put = [&table](uint32_t at, uint32_t v) {
      for (uint32_t i = 0; i < 4; ++i) table[at + i] = uint8_t(v >> (8 * i));
    };
    const std::string& asset = d.names.heroModels[hero];
    std::vector<uint8_t> name(asset.begin(), asset.end());
    name.push_back(0);
    put(0, hero == 0 ? image.ReadU32(kHeroDefaultAssetsAt) : image.PlaceConstant(name));
    if (hero == 0) {
      auto record = [&](uint32_t move) {
        std::vector<uint8_t> clip(kHeroClipBytes, 0);
        clip[4] = uint8_t(kHeroClipFrames);
        put(8 * move + 4, image.PlaceConstant(clip));
      };
      for (uint32_t move : kTimedMoves) record(move);
      for (uint32_t move : kTrackSetMoves) record(move);
    }
    image.U32(kHeroAnimationTables + 4 * hero, image.PlaceConstant(table));
  }
}

}  // namespace

double DistanceToTheWall(double x, double y) {
  const double spacing = 1.0 / kFloorSamplesPerUnit;
  const int samples = int(2 * kLevelFloorHalf / spacing) + 1;
  auto at = [&](int k) { return -kLevelFloorHalf + k * spacing; };
  double nearest = 1e30;
  for (int row = 0; row < samples; ++row)
    for (int column = 0; column < samples; ++column)
      if (std::fabs(at(row)) > kLevelMeshHalf || std::fabs(at(column)) > kLevelMeshHalf)
        nearest = std::min(nearest, std::hypot(at(column) - x, at(row) - y));
  return nearest;
}

std::string NewGameCommand(const DiscNames& names) { return names.commandPrefix + ":" + names.setupPlayers() + ",0,0"; }

std::vector<uint8_t> EmptyItemDirectory() {
  std::vector<uint8_t> directory(16, 0);
  directory[4] = directory[5] = directory[6] = directory[7] = 0xFF;  // no items: the first id is -1
  return directory;
}

void WriteLevel(SyntheticDisc& d, const std::string& level, const std::string& sceneItem, std::vector<uint8_t> scene,
                std::vector<uint8_t> directory) {
  const DiscNames& n = d.names;
  auto file = [&](const std::string& format) {
    char name[64];
    std::snprintf(name, sizeof name, format.c_str(), level.c_str());
    return std::string(name);
  };
  d.files[file(n.archiveFormat)] = std::vector<uint8_t>(2048, 0);
  d.files[file(n.directoryFormat)] = std::move(directory);
  d.packs[file(n.levelPackFormat)].Add(sceneItem, std::move(scene));
  // The level's script: the functions the level load runs, each doing nothing.
  Script script;
  script.publics = {ConstantFunction(n.levelEntryFirst, 0), ConstantFunction(n.levelEntrySecond, 0)};
  d.packs[file(n.scriptPackFormat)].Add(n.levelScript, ScriptItem(script));
  // Its object table: no objects (the count, the flags and the offset of its texts, 8).
  d.packs[file(n.scriptPackFormat)].Add(n.objectTable, {0, 0, 0, 0, 8, 0, 0, 0});
}

void WriteHeroLevel(SyntheticDisc& d) {
  ImageBuilder& image = d.image;
  // The title level, which loads no hero packs: the front end's. Were the front end to load
  // them, the players the new game sets up would count as players without a living hero, and
  // the mode countdown the front end's teardown starts would arm the level-restart sequence,
  // whose frame callback sends the new level's load down the saved game's path.
  image.Text(0x1B53C8, d.names.frontEndLevel, 8);
  // The large value the image holds for "no side was hit" is also the health and energy a
  // player record is reset to; with it 0 the new game's level change would place no hero.
  image.F32(0x1B7B5C, 1000.0f);
  // The hero's construction picks each hero's case from the image's byte table; every hero
  // here takes the case that keeps its hover bit with lifting class 0.
  const uint32_t heroCases[] = {0x8376A, 0x83773, 0x8377C, 0x83785};
  for (uint32_t k = 0; k < 4; ++k) image.U32(0x840FE + 4 * k, heroCases[k]);
  for (uint32_t hero = 0; hero < 15; ++hero) image.U8(0x8410E + hero, 2);
  // Each hero's power cue: the plain cue of the first colour case, fading at a quarter a step.
  for (uint32_t hero = 0; hero < 15; ++hero) image.U32(0x9C8B6 + 4 * hero, 0x9C79C);
  image.F32(0x1B47B0, 0.25f);
  // The angle routines' constants: -1.0, the half unit angle in radians and the sine series'
  // coefficients.
  image.F32(0x1B47FC, -1.0f);
  image.F32(0x1B7B34, float(3.14159265358979323846 / 65536));
  image.F32(0x1B7B30, 1.0f / 6);
  image.F32(0x1B7B2C, 1.0f / 120);
  image.F32(0x1B7B28, 1.0f / 5040);
  // The hero's running: the speed scale and its cap, the stick's dead zone and the small-stick
  // step (below it the stick counts as let go; also the acceleration), and the two scales of the
  // step's velocity, of the heading's vector's first component and of its second. They are one
  // size of opposite signs, as the image's other use of the pair, the x of points on the two sides
  // of an arena, has them, the first positive (a distance and a width elsewhere): so the step runs
  // along the hero's heading whatever the view's yaw.
  image.F32(0x1BCF60, 1.0f);
  image.F32(0x1BCF5C, 1.0f);
  image.F32(0x1B4790, 0.125f);
  image.F32(0x1B4A24, 0.0625f);
  image.F32(0x1B49E8, kHeroStepScale);
  image.F32(0x1BD080, -kHeroStepScale);
  // The run rate of the stick's magnitude, in three pieces: below a quarter, to three quarters,
  // beyond.
  image.F32(0x1BD09C, 0.25f);
  image.F32(0x1B4A38, 0.75f);
  image.F32(0x1BD098, 2.0f);
  image.F32(0x1BD094, 1.0f);
  image.F32(0x1BD090, 1.0f);
  image.F32(0x1BD08C, 1.0f);
  image.F32(0x1BD088, 1.0f);
  image.F32(0x1BD084, 1.5f);
  // The hero's turn towards the stick: the share of the remaining turn each step takes, and the
  // angle units per radian (65536 / (2 pi)) the stick's direction is measured in.
  image.F32(0x1B83D0, 0.25f);
  image.F32(0x1B7B44, float(65536.0 / (2 * 3.14159265358979323846)));
  image.Text(0x1B53D8, d.names.titleLevelPack, 16);  // the pack the title level loads besides
  d.packs[d.names.titleLevelPack];
  // The scene: a flat floor around the origin and the textured square lying on it, whose
  // texture is the level's one streamed cell, read through its item directory.
  const LevelScene scene{.floorHeight = kFloorHeight,
                         .floorHalf = kLevelFloorHalf,
                         .meshHalf = kLevelMeshHalf,
                         .textureItem = kLevelTextureCell,
                         .cellEdge = kLevelCellEdge,
                         .wallHeight = kLevelWallHeight};
  WriteLevel(d, d.names.gameLevel, d.names.gameScene, SceneLevelItem(scene),
             ItemDirectoryFile({{kLevelTextureCell, CompressedTextureCell(LevelTexture())}}));
  image.F32(0x1BBD58, 1.0f / kFloorCellUnits);
  image.F32(0x1B4A0C, kFloorSamplesPerUnit);
  image.F32(0x1B99C0, 1.0f / kFloorRotationUnit);
  WriteLevelDrawing(d);
  WriteFollowView(d);
  WriteHeroFloor(d);
  WriteHeroShadow(d);
  WriteLoadingDisplay(d);
  WriteHeroPacks(d);
  WriteHeroAnimationTables(d);
}

}  // namespace disc
