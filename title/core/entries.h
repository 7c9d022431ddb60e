/*
 * Gives callers typed views of guest routines, each joining a fixed address to a calling
 * convention and a signature. The views hold no state; they only decide how arguments are laid out
 * and where the result is read, so they must agree with the routine bound at that address. Guest
 * pointers cross as uint32_t words and never as host pointers. A signature that disagrees still
 * compiles, and shows up only as shifted arguments or a result read from the wrong register.
 */
#pragma once
// Guest entries of core routines that callers in later folders use, whose entries in the image
// are not known here: each stands at an unlocated entry of subsystem 8 (from 0xF00 of its
// block, the routines known only by their callers), where its owner binds it.

#include <cstdint>

#include "host/runtime/dispatch.h"
#include "host/runtime/bind.h"

namespace core {

// GameObject::SetSizeFactor(this, value): stores the base object's size factor (the float that
// construction and reset set to 1.0); the callee removes the argument.
inline constexpr uint32_t kGameObjectSetSizeFactorAt = dispatch::TitleEntry(8, 0xF80);

}  // namespace core

// One view of each routine here that files of other folders or families call, named after
// the routine, with its owner's contract; callers use these rather than views of their own.
namespace core {

// Position is the address of two floats. The mode word carries the raw bits of a float, so 2.5 is
// passed as 0x40200000 and not as 2. The offset text holds two numbers, and the third offset is
// added to 1. A kind of 0 adds nothing, and once there are 13 markers further ones are dropped
// without a sign to the caller.
inline constexpr guest::Entry<0x53E6D, guest::Cdecl,
                              void(uint32_t position, uint32_t mode, uint32_t kind, uint32_t heading,
                                   uint32_t offsetText, uint32_t thirdOffsetText, uint32_t condition,
                                   uint32_t argument)>
    kAddMapMarker;
// Here the caller supplies the tag after the size; the A and B forms below take the size alone.
inline constexpr guest::Entry<0x558DF, guest::Cdecl, uint32_t(uint32_t size, uint32_t tag)> kAllocWithTag;
inline constexpr guest::Entry<0x5588D, guest::Cdecl, uint32_t(uint32_t size)> kAllocWithTagA;
inline constexpr guest::Entry<0x558A1, guest::Cdecl, uint32_t(uint32_t size)> kAllocWithTagB;
// Under this convention self travels in ECX and the callee removes the stack argument. Calling
// such a routine as Cdecl would both lose self and unbalance the stack.
inline constexpr guest::Entry<0x152FC, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t from)>
    kAnimationPlayerCopyConstruct;
inline constexpr guest::Entry<0x1696B, guest::Cdecl, uint32_t(uint32_t player)> kAnimationPlayerGetPose;
inline constexpr guest::Entry<0x1482C, guest::Thiscall, uint32_t(uint32_t self)> kAnimationTrackConstruct;
// The ignored word still fills the first stack slot. Leaving it out would put the record where the
// routine does not look for it.
inline constexpr guest::Entry<0x52440, guest::Cdecl,
                              uint32_t(uint32_t ignored, uint32_t record)>
    kApplyBoxLights;
// As with the box lights, a word has to be passed before the coordinates to keep them in their
// slots.
inline constexpr guest::Entry<0x51C95, guest::Cdecl,
                              void(uint32_t ignored, float x, float y, float z)>
    kApplyPointLights;
inline constexpr guest::Entry<0x54ACE, guest::Cdecl, void()> kArmProgressCountdown;
inline constexpr guest::Entry<0x516ED, guest::Cdecl, void()> kBeginLitFrame;
inline constexpr guest::Entry<0x14D64, guest::Cdecl, void(uint32_t clip)> kBindAnimationSounds;
inline constexpr guest::Entry<0x55CB7, guest::Thiscall, uint32_t(uint32_t self)> kBlockPoolAlloc;
inline constexpr guest::Entry<0x55A93, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, uint32_t blockSize,
                                       int32_t blocksPerChunk, uint32_t chunkHeaderSize)>
    kBlockPoolConstruct;
inline constexpr guest::Entry<0x559CB, guest::Thiscall, void(uint32_t self, uint32_t block)> kBlockPoolFree;
inline constexpr guest::Entry<0x55AF1, guest::Thiscall, void(uint32_t self)> kBlockPoolReset;
inline constexpr guest::Entry<0x55C8A, guest::Thiscall, void(uint32_t self)> kBlockPoolDestruct;
inline constexpr guest::Entry<0x55B8B, guest::Thiscall, void(uint32_t self)> kBlockPoolTrim;
// Waits for the draw mutex, builds the index buffer and then the vertices, and releases the mutex.
// It also clears the flag that kIsMapFullyRevealed reads.
inline constexpr guest::Entry<0x53C32, guest::Cdecl, void()> kBuildAutomapMesh;
// kBuildAutomapMesh calls this while it holds the draw mutex; a direct caller does not get that
// lock from here.
inline constexpr guest::Entry<0x13F159, guest::Cdecl, void()> kBuildMapIndexBuffer;
// Runs after the index buffer within kBuildAutomapMesh, under the same hold of the mutex.
inline constexpr guest::Entry<0x13F240, guest::Cdecl, void()> kBuildMapVertices;
inline constexpr guest::Entry<0x55FD7, guest::Cdecl,
                              void(uint32_t model, uint32_t slotMask, uint32_t extra)>
    kBuildModelSectionBits;
// (out 4x4, a 4x4, b 4x3): b's rows carried through a, the screen scale on its three axis rows.
inline constexpr guest::Entry<0x140464, guest::Cdecl,
                              void(uint32_t out, uint32_t a44, uint32_t b43)>
    kBuildScreenMatrixAt140464;
// Takes the same arguments as the view before it but is a different routine, so the address in the
// name is the only thing that tells the two apart at a call.
inline constexpr guest::Entry<0x140F89, guest::Cdecl,
                              void(uint32_t out, uint32_t a44, uint32_t b43)>
    kBuildScreenMatrixAt140F89;
inline constexpr guest::Entry<0x52B22, guest::Cdecl, void()> kBumpPackGeneration;
inline constexpr guest::Entry<0x539FA, guest::Thiscall, uint32_t(uint32_t self)> kCachedPackItemGet;
inline constexpr guest::Entry<0x51991, guest::Cdecl, void(uint32_t light)> kCellGridInsert;
inline constexpr guest::Entry<0x519A1, guest::Cdecl, void(uint32_t light)> kCellGridMove;
inline constexpr guest::Entry<0x52A0F, guest::Cdecl,
                              void(uint32_t sourceText, uint32_t sourceLine)>
    kCheckLinkNodePool;
inline constexpr guest::Entry<0x50E31, guest::Cdecl, void(uint32_t word)> kClearLightConstants;
inline constexpr guest::Entry<0x52D30, guest::Cdecl, void()> kClearPackFlag;
inline constexpr guest::Entry<0x5379A, guest::Cdecl, void()> kCloseStreams;
// Returns nothing, so the result does not tell how many entries of the out buffer were filled.
inline constexpr guest::Entry<0x5B9FC, guest::Cdecl,
                              void(uint32_t name, uint32_t out, int32_t capacity)>
    kCollectObjectsByName;
// The mask is one 64-bit value passed as two words, low half first, which is how a 64-bit argument
// lies on an x86 stack.
inline constexpr guest::Entry<0x55D77, guest::Cdecl,
                              void(uint32_t model, uint32_t maskLow, uint32_t maskHigh, uint32_t minX,
                                   uint32_t minY, uint32_t minZ, uint32_t maxX, uint32_t maxY, uint32_t maxZ)>
    kComputeModelBounds;
inline constexpr guest::Entry<0x5A40F, guest::Cdecl,
                              void(uint32_t object, int32_t first, int32_t second, uint32_t out,
                                   int32_t count, float lift)>
    kComputeNodeArc;
// GameObject::ConstructDefault
inline constexpr guest::Entry<0x5D76B, guest::Thiscall, uint32_t(uint32_t self, uint32_t)> kConstructDefault;
// Reads four signed 16-bit offsets, eight bytes, and puts them in place of colour B without adding
// the settings' own. They last until the draw settings are loaded again.
inline constexpr guest::Entry<0x50C0B, guest::Cdecl, void(uint32_t record)> kCopyDrawColourOffsets;
inline constexpr guest::Entry<0x2BDFB, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kCopyObjectHandle;
inline constexpr guest::Entry<0x140561, guest::Cdecl,
                              uint32_t(uint32_t name, uint32_t width, uint32_t height, uint32_t format,
                                       uint32_t)>
    kCreateRenderTexture;
inline constexpr guest::Entry<0x7685D, guest::Cdecl,
                              uint32_t(uint32_t box, uint32_t mask)>
    kCullBoxAgainstFrustum;
inline constexpr guest::Entry<0x5DDFC, guest::Cdecl, void()> kDestroyAllGameObjects;
inline constexpr guest::Entry<0x50D2E, guest::Cdecl, void()> kDisablePointLights;
// Floating results come back in the x87 register ST(0) and not in EAX, so a view that declared an
// integer here would read an unrelated value.
inline constexpr guest::Entry<0x3A554, guest::Cdecl, double(uint32_t a, uint32_t b)> kDistance2D;
// Draws nothing when word 108 of the record is 0. With a map it draws the mesh, and above a zoom
// of 1.0 it also asks the callback for items by rising index. The callback fills in position,
// heading and values through the addresses it is given, and returns a positive number to draw, 0
// to skip or a negative number to stop. One that never returns a negative number gives the loop no
// end through its result.
inline constexpr guest::Entry<0x545A8, guest::Cdecl,
                              void(uint32_t record, float x, float y, float zoom, float width, float height,
                                   uint32_t meshValue, uint32_t unused, float cx, float cy, uint32_t callback,
                                   uint32_t angleWord)>
    kDrawAutomap;
// kDrawAutomap passes its record, mesh value, centre and angle word on to this unchanged, so the
// two have to agree on what those words mean.
inline constexpr guest::Entry<0x13F993, guest::Cdecl,
                              void(uint32_t record, float x, float y, float zoom, float width, float height,
                                   uint32_t value, float cx, float cy, uint32_t angle)>
    kDrawMap;
// The first colour is the first value word that the automap callback filled in. The heading
// arrives already turned by the map angle and wrapped to 16 bits.
inline constexpr guest::Entry<0x13F609, guest::Cdecl,
                              void(int32_t red, int32_t green, int32_t blue, uint32_t headingWord, float x,
                                   float y)>
    kDrawMapArrow;
// The unused word between the position and the world address still needs its place in the argument
// list, and the mask closes the list as a low and a high half.
inline constexpr guest::Entry<0x5779D, guest::Cdecl,
                              uint32_t(uint32_t model, uint32_t texture, float x, float y, float z,
                                       uint32_t unused, uint32_t world, uint32_t pose, uint32_t maskLow,
                                       uint32_t maskHigh)>
    kDrawModel;
inline constexpr guest::Entry<0x57D0C, guest::Cdecl,
                              void(float a1, float a2, float a3, float a4, float a5, uint32_t a6)>
    kDrawModelLit;
inline constexpr guest::Entry<0x56C02, guest::Cdecl,
                              void(float floor, uint32_t word, uint32_t matrix, uint32_t flag)>
    kDrawShadowPass;
inline constexpr guest::Entry<0x5228C, guest::Cdecl,
                              void(uint32_t writePointer, float x, float y, float z, float scale)>
    kEmitLightBlockAt;
inline constexpr guest::Entry<0x521D1, guest::Cdecl, void(uint32_t writePointer)> kEmitUnlitLightBlock;
// GameObject::EnterListState10
inline constexpr guest::Entry<0x5A845, guest::Cdecl, void(uint32_t object)> kEnterListState10;
// GameObject::EnterListState20
inline constexpr guest::Entry<0x5A88C, guest::Cdecl, void(uint32_t object)> kEnterListState20;
// GameObject::EnterListState40
inline constexpr guest::Entry<0x5A8F1, guest::Cdecl, void(uint32_t object)> kEnterListState40;
// GameObject::EnterListState80
inline constexpr guest::Entry<0x5A964, guest::Cdecl, void(uint32_t object)> kEnterListState80;
inline constexpr guest::Entry<0x54C58, guest::Cdecl, void()> kEnterProgressState5;
inline constexpr guest::Entry<0x735F0, guest::Cdecl, uint32_t()> kEvictOneTexture;
// A bool result fills only AL, and the rest of EAX may hold leftovers. Declared as a 32-bit word,
// a false answer could read as non-zero.
inline constexpr guest::Entry<0x3A144, guest::Cdecl, bool(uint32_t name)> kFindFrameCallbackByName;
// The result address comes first and belongs to the caller, so its storage must stay valid for the
// whole call.
inline constexpr guest::Entry<0x633D1, guest::Cdecl,
                              uint32_t(uint32_t result, uint32_t requester, uint32_t goal, float radius,
                                       uint32_t ignore)>
    kFindFreePositionNear;
// Takes the centre as three floats, where kFindFreePositionNear takes its goal as one word. The
// spread and the clearance are integers, so fractions must be dropped or rounded by the caller.
inline constexpr guest::Entry<0x5AE4B, guest::Cdecl,
                              uint32_t(uint32_t result, float cx, float cy, float cz, int32_t spread,
                                       int32_t clearance, uint32_t ok, uint32_t anyHeight)>
    kFindFreeSpotNear;
inline constexpr guest::Entry<0x5946D, guest::Cdecl, uint32_t(uint32_t name)> kFindObjectByName;
// Fills a caller's buffer up to a capacity, while kFindObjectByName gives back a single word and
// needs no buffer.
inline constexpr guest::Entry<0x59409, guest::Cdecl,
                              void(uint32_t name, uint32_t out, int32_t capacity)>
    kFindObjectsByName;
inline constexpr guest::Entry<0x52CC1, guest::Cdecl, uint32_t(uint32_t name)> kFindPack;
inline constexpr guest::Entry<0x532E7, guest::Cdecl,
                              uint32_t(uint32_t dir, uint32_t name, uint32_t word)>
    kFindPackDirectoryEntry;
inline constexpr guest::Entry<0x52B70, guest::Cdecl,
                              uint32_t(uint32_t dir, uint32_t ext, int32_t n)>
    kFindPackEntryByExtension;
// Pack and item are addresses of zero-terminated guest strings, such as hud.pak and icon_chest.
// The automap keeps the result as the marker's image word.
inline constexpr guest::Entry<0x53968, guest::Cdecl,
                              uint32_t(uint32_t pack, uint32_t item, uint32_t word)>
    kFindPackItem;
// GameObject::FindProperty
inline constexpr guest::Entry<0x59EE7, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t key, int32_t occurrence)>
    kFindProperty;
// This and the two views after it share one argument list and differ in the result. This one
// answers in ST(0) and the others in EAX, so picking the wrong view compiles but reads the wrong
// register.
inline constexpr guest::Entry<0x59908, guest::Cdecl,
                              double(uint32_t list, uint32_t key, int32_t occurrence)>
    kFindPropertyFloatIn;
inline constexpr guest::Entry<0x599D4, guest::Cdecl,
                              uint32_t(uint32_t list, uint32_t key, int32_t occurrence)>
    kFindPropertyIn;
inline constexpr guest::Entry<0x59840, guest::Cdecl,
                              int32_t(uint32_t list, uint32_t key, int32_t occurrence)>
    kFindPropertyIntIn;
inline constexpr guest::Entry<0x143B9, guest::Cdecl, uint32_t(uint32_t clip)> kFixupAnimationClip;
inline constexpr guest::Entry<0x7571A, guest::Cdecl,
                              double(uint32_t level, float x, float y, float z, float radius)>
    kFloorHeightAt;
// The unnamed float stands where kFloorHeightAt has z. It must still be passed, or the radius
// would be taken from the wrong slot.
inline constexpr guest::Entry<0x759E4, guest::Cdecl,
                              double(uint32_t level, float x, float y, float, float radius)>
    kFloorHeightAtSimple;
inline constexpr guest::Entry<0x3D461, guest::Cdecl, void(uint32_t font)> kFontRelease;
inline constexpr guest::Entry<0x3D44A, guest::Cdecl, uint32_t(uint32_t font)> kFontRelocate;
// The routine is a guest address that guest code will call, so a host function has to be bound to
// such an address before it can be used here.
inline constexpr guest::Entry<0x59177, guest::Cdecl, void(uint32_t routine)> kForEachGridObject;
inline constexpr guest::Entry<0x59283, guest::Cdecl, void(uint32_t routine)> kForEachGridObjectMasked;
// GameObject::ForwardDistanceTo
inline constexpr guest::Entry<0x59BAA, guest::Cdecl, double(uint32_t a, uint32_t b)> kForwardDistanceTo;
inline constexpr guest::Entry<0x5D65A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, float x, float y, float z,
                                       uint32_t properties)>
    kGameObjectConstruct;
inline constexpr guest::Entry<0x5D7EA, guest::Thiscall, void(uint32_t self)> kGameObjectDestroy;
inline constexpr guest::Entry<0x5D85A, guest::Thiscall, void(uint32_t self)> kGameObjectReset;
inline constexpr guest::Entry<0x5AA98, guest::Cdecl, void(uint32_t object)> kGameObjectRetire;
inline constexpr guest::Entry<0x16910, guest::Cdecl,
                              void(uint32_t player, int32_t bone, uint32_t out)>
    kGetBoneMatrix;
inline constexpr guest::Entry<0x59097, guest::Cdecl, uint32_t()> kGetByteSetting;
inline constexpr guest::Entry<0x5909F, guest::Cdecl, uint32_t()> kGetByteSettingMax;
// Automap markers are placed from half the display size: at 640 by 480 the centre is (320, 240),
// and a marker 4 units up on the map goes to row 236 at zoom 1.
inline constexpr guest::Entry<0x13FD02, guest::Cdecl, int32_t()> kGetDisplayHeight;
inline constexpr guest::Entry<0x13FCF9, guest::Cdecl, int32_t()> kGetDisplayWidth;
// GameObject::GetFlags70Low
inline constexpr guest::Entry<0x5A271, guest::Thiscall, uint32_t(uint32_t self)> kGetFlags70Low;
// GameObject::GetNodePoint
inline constexpr guest::Entry<0x5A379, guest::Cdecl,
                              uint32_t(uint32_t result, uint32_t object, int32_t node)>
    kGetNodePoint;
inline constexpr guest::Entry<0x4617F, guest::Cdecl, int32_t()> kGetOverlayState;
inline constexpr guest::Entry<0x52CB9, guest::Cdecl, int32_t()> kGetPackReadState;
inline constexpr guest::Entry<0x140060, guest::Cdecl, uint32_t()> kGetPlatformWord467110;
inline constexpr guest::Entry<0x54AC8, guest::Cdecl, int32_t()> kGetProgressState;
inline constexpr guest::Entry<0x54E11, guest::Cdecl, int32_t(uint32_t name)> kGetProgressValue;
// GameObject::GetPropertyInt
inline constexpr guest::Entry<0x59FA5, guest::Thiscall,
                              int32_t(uint32_t self, uint32_t key, int32_t occurrence)>
    kGetPropertyInt;
// Gives the address of a word and not the script itself. The word can be 0 when no script is
// shared, in which case the automap asks the empty script object instead, so read it before using
// it.
inline constexpr guest::Entry<0x50AAD, guest::Cdecl, uint32_t()> kGetSharedScriptSlot;
// GameObject::GetStateMask
inline constexpr guest::Entry<0x5A26A, guest::Thiscall, uint64_t(uint32_t self)> kGetStateMask;
// The result is a signed 32-bit value rather than a bool, so all of EAX counts.
inline constexpr guest::Entry<0x735A5, guest::Cdecl, int32_t()> kGetStreamingBusyFlag2;
// Declared double because a float has 24 bits of precision: after 262144 seconds its steps would
// already be 1/32 of a second.
inline constexpr guest::Entry<0x13FDDE, guest::Cdecl, double()> kGetTimeSeconds;
// Only the low 16 bits of the register belong to the result; a wider view would pick up whatever
// is above them.
inline constexpr guest::Entry<0x57F76, guest::Cdecl, uint16_t()> kGetViewWord100;
// GameObject::GetWorldMatrix
inline constexpr guest::Entry<0x5A2E5, guest::Cdecl,
                              uint32_t(uint32_t result, uint32_t object, int32_t node)>
    kGetWorldMatrix;
inline constexpr guest::Entry<0x55678, guest::Cdecl, uint32_t()> kHeapCheck;
inline constexpr guest::Entry<0x552F1, guest::Cdecl, uint32_t()> kHeapFreeBytes;
inline constexpr guest::Entry<0x552EC, guest::Cdecl, uint32_t()> kHeapLargestFreeBlock;
inline constexpr guest::Entry<0x5DB38, guest::Cdecl, void()> kInitGameObjectSystem;
inline constexpr guest::Entry<0x5192B, guest::Cdecl, void()> kInitLighting;
inline constexpr guest::Entry<0x527FE, guest::Cdecl, void()> kInitLinkNodePool;
inline constexpr guest::Entry<0x56420, guest::Cdecl, void()> kInitModelShadowResources;
inline constexpr guest::Entry<0x53358, guest::Cdecl, void()> kInitPackReader;
inline constexpr guest::Entry<0x54EB5, guest::Cdecl, void(int32_t block)> kInitProgressState;
inline constexpr guest::Entry<0x52900, guest::Cdecl,
                              uint32_t(uint32_t head, uint32_t after, uint32_t value)>
    kInsertLinkAfter;
inline constexpr guest::Entry<0x59695, guest::Cdecl, int32_t(uint32_t text)> kInternString;
inline constexpr guest::Entry<0x59653, guest::Cdecl,
                              uint32_t(uint32_t a1, uint32_t a2, uint32_t a3, uint32_t a4, uint32_t a5,
                                       uint32_t a6)>
    kInvokeEventHook;
// Reads 1 after kRevealWholeMap and 0 again after kBuildAutomapMesh.
inline constexpr guest::Entry<0x53CAD, guest::Cdecl, int32_t()> kIsMapFullyRevealed;
inline constexpr guest::Entry<0x52CA3, guest::Cdecl, uint32_t()> kIsPackReadActive;
inline constexpr guest::Entry<0x17665, guest::Thiscall, bool(uint32_t self)> kIsStateNot123Or7;
inline constexpr guest::Entry<0x57F86, guest::Cdecl, bool()> kIsViewStateActive;
inline constexpr guest::Entry<0x53371, guest::Cdecl,
                              void(uint32_t buffer, uint32_t done, uint32_t length)>
    kIssueStreamRead;
inline constexpr guest::Entry<0x52D38, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t a, uint32_t b)>
    kLazyResourceConstruct;
// GameObject::LeaveListState
inline constexpr guest::Entry<0x5A9AB, guest::Cdecl, void(uint32_t object)> kLeaveListState;
inline constexpr guest::Entry<0x5970C, guest::Cdecl, uint32_t(int32_t handle)> kLevelStringAtAt5970C;
inline constexpr guest::Entry<0x51A55, guest::Cdecl, uint32_t(float x, float y, float z)> kLightColourAt;
inline constexpr guest::Entry<0x5299D, guest::Thiscall, void(uint32_t cursor)> kLinkCursorEnd;
// Starts a walk: the list head and both mask halves are given here, low half first, and are not
// repeated for later steps.
inline constexpr guest::Entry<0x5293A, guest::Thiscall,
                              uint32_t(uint32_t cursor, uint32_t head, uint32_t maskLow, uint32_t maskHigh)>
    kLinkCursorFirst;
// Takes the cursor alone, so it has to be the one that kLinkCursorFirst was given; the head and
// the mask are not passed again.
inline constexpr guest::Entry<0x529B5, guest::Thiscall, uint32_t(uint32_t cursor)> kLinkCursorNext;
inline constexpr guest::Entry<0x528C4, guest::Cdecl,
                              uint32_t(uint32_t headA, uint32_t headB, uint32_t value)>
    kLinkPair;
inline constexpr guest::Entry<0x50E21, guest::Thiscall, uint32_t(uint32_t self)> kListNodeUnlink;
// With word 108 of the record at 0, rows and columns become 0. With word 112 non-zero, the current
// grid is kept. Otherwise the data at word 128 is loaded: origin, columns and rows as 16-bit
// values, then the cells. Sizes above 216 are cut, so a 300 by 300 map keeps its first 216 rows
// and columns.
inline constexpr guest::Entry<0x53B84, guest::Cdecl, void(uint32_t record)> kLoadAutomapGrid;
// Ends the effect of kCopyDrawColourOffsets and kResetDrawColourState, whose changes hold only
// until the settings are loaded again.
inline constexpr guest::Entry<0x51491, guest::Cdecl, void()> kLoadDrawSettings;
inline constexpr guest::Entry<0x54F98, guest::Cdecl, void(uint32_t level)> kLoadLevelScripts;
inline constexpr guest::Entry<0x55F81, guest::Cdecl, void()> kLoadModelDrawParams;
inline constexpr guest::Entry<0x53835, guest::Cdecl, uint32_t(uint32_t name)> kLoadPack;
inline constexpr guest::Entry<0x53A26, guest::Cdecl, void(uint32_t file)> kLoadPackArchive;
inline constexpr guest::Entry<0x537B1, guest::Cdecl, uint32_t(uint32_t name)> kLoadPackAsync;
inline constexpr guest::Entry<0x53940, guest::Cdecl, uint32_t(uint32_t name)> kLoadPackByName;
// Pairs with kUnlockMapVertices. One kRevealAround call makes one pair, however many cells it
// raises.
inline constexpr guest::Entry<0x13F57A, guest::Cdecl, void()> kLockMapVertices;
// True only when word 108 of the record is non-zero and the value is at least 2.0: 1.9 fails and
// 2.0 passes. The size of the loaded grid plays no part.
inline constexpr guest::Entry<0x53CB3, guest::Cdecl, bool(uint32_t record, float value)> kMapAvailable;
inline constexpr guest::Entry<0x7692E, guest::Cdecl,
                              uint32_t(uint32_t box, uint32_t mask)>
    kMarkBoxInsideSecondFrustum;
// GameObject::MarkUnculled
inline constexpr guest::Entry<0x5DBEF, guest::Cdecl, void(uint32_t object)> kMarkUnculled;
inline constexpr guest::Entry<0x57FB5, guest::Thiscall, void(uint32_t self)> kMeleeStateDestruct;
// Has the size and tag of kAllocWithTag and a flags word after them, which must be passed here
// even when it is 0.
inline constexpr guest::Entry<0x557C8, guest::Cdecl,
                              uint32_t(uint32_t size, uint32_t tag, uint32_t flags)>
    kMemAlloc;
inline constexpr guest::Entry<0x5582A, guest::Cdecl, void(uint32_t address)> kMemFree;
inline constexpr guest::Entry<0x558B5, guest::Cdecl, void(uint32_t address)> kMemFreeUncounted;
inline constexpr guest::Entry<0x55988, guest::Cdecl, uint32_t(uint32_t address, uint32_t size)> kMemRealloc;
inline constexpr guest::Entry<0x55682, guest::Cdecl,
                              void(uint32_t base, uint32_t size, uint32_t alignment)>
    kMemoryInitDefault;
inline constexpr guest::Entry<0x55648, guest::Cdecl, void()> kMemoryTrimAll;
inline constexpr guest::Entry<0x55EA9, guest::Cdecl,
                              uint32_t(uint32_t model, int32_t index)>
    kModelHasVariant;
inline constexpr guest::Entry<0x56848, guest::Cdecl,
                              void(uint32_t model, uint32_t pose, int32_t k, uint32_t out, float scale)>
    kModelNodeMatrixLocal;
// The position and the integer heading stand between the model and the pose, so this is not
// kModelNodeMatrixLocal with arguments added at the end, and calls cannot be switched by name
// alone.
inline constexpr guest::Entry<0x568E9, guest::Cdecl,
                              void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                                   int32_t k, uint32_t out, float scale)>
    kModelNodeMatrixScaled;
inline constexpr guest::Entry<0x569E5, guest::Cdecl,
                              void(uint32_t model, uint32_t pose, int32_t k, uint32_t outPoint,
                                   uint32_t outDir)>
    kModelNodePoint;
// Adds the position and heading after the model, as the scaled matrix form does, and a scale at
// the very end that kModelNodePoint does not take.
inline constexpr guest::Entry<0x56A71, guest::Cdecl,
                              void(uint32_t model, float x, float y, float z, int32_t heading, uint32_t pose,
                                   int32_t k, uint32_t outPoint, uint32_t outDir, float scale)>
    kModelNodePointPlaced;
// The 64-bit result comes back in EDX:EAX. A 32-bit view would lose the upper half. To pass it on
// as maskLow and maskHigh, split it: bit 33 of the mask is bit 1 of the high word.
inline constexpr guest::Entry<0x55E51, guest::Cdecl,
                              uint64_t(uint32_t model, uint32_t variants)>
    kModelPartMask;
inline constexpr guest::Entry<0x55D5F, guest::Cdecl, int32_t(uint32_t model, int32_t part)> kModelPartValue;
inline constexpr guest::Entry<0x55F93, guest::Cdecl, int32_t(uint32_t model)> kModelSectionEnd;
inline constexpr guest::Entry<0x5635C, guest::Cdecl,
                              void(uint32_t model, uint32_t out, int32_t n, uint32_t matrix, uint32_t outSize,
                                   float scale)>
    kModelSectionPoint;
// Here the pose and the placement come before n, and the out addresses come in another order than
// in kModelSectionPoint: the size before the matrix.
inline constexpr guest::Entry<0x560FF, guest::Cdecl,
                              void(uint32_t model, uint32_t pose, float x, float y, float z, int32_t heading,
                                   int32_t n, uint32_t out, uint32_t outSize, uint32_t outMatrix, float scale)>
    kModelSectionPointPlaced;
inline constexpr guest::Entry<0x6264B, guest::Cdecl,
                              void(uint32_t object, uint32_t goal, float reach)>
    kMoveOutOfBlockedCell;
inline constexpr guest::Entry<0x5C83C, guest::Cdecl,
                              uint32_t(uint32_t m, uint32_t displacement, uint32_t ignore, uint32_t narrow,
                                       uint32_t contactOut, uint32_t quiet)>
    kMoveWithCollision;
inline constexpr guest::Entry<0x62099, guest::Cdecl,
                              int32_t(uint32_t position, float radius, uint32_t column, uint32_t row)>
    kNavFootprintCell;
// Takes a cell index, while kNavIsPositionBlocked takes the address of a position. Only the
// signedness of the first word differs, so the compiler may not catch a mix-up.
inline constexpr guest::Entry<0x62127, guest::Cdecl,
                              bool(int32_t index, uint32_t ignore, int32_t except)>
    kNavIsCellBlocked;
inline constexpr guest::Entry<0x6216F, guest::Cdecl,
                              bool(uint32_t position, uint32_t ignore, int32_t except)>
    kNavIsPositionBlocked;
inline constexpr guest::Entry<0x61FE4, guest::Cdecl,
                              int32_t(uint32_t point, uint32_t column, uint32_t row)>
    kNavPointToCell;
inline constexpr guest::Entry<0x6206A, guest::Cdecl,
                              int32_t(uint32_t position, uint32_t column, uint32_t row)>
    kNavPositionToCell;
// GameObject::NextRandom
inline constexpr guest::Entry<0x5A06A, guest::Thiscall, int32_t(uint32_t self)> kNextRandom;
// GameObject::NextRandomFloat
inline constexpr guest::Entry<0x5A07F, guest::Thiscall, double(uint32_t self)> kNextRandomFloat;
inline constexpr guest::Entry<0x59A95, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t out)>
    kObjectBoundsOverlap;
inline constexpr guest::Entry<0x5C205, guest::Cdecl, double(uint32_t a, uint32_t b)> kObjectGapDistance;
inline constexpr guest::Entry<0x79371, guest::Cdecl,
                              double(uint32_t level, uint32_t object)>
    kObjectGroundHeight;
inline constexpr guest::Entry<0x22BDF, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t source)>
    kObjectHandleAssignFrom;
inline constexpr guest::Entry<0xCE880, guest::Cdecl, uint32_t(uint32_t handle)> kObjectHandleGet;
// An 8-bit result, so just AL is meaningful, as with the bool views.
inline constexpr guest::Entry<0x61EF6, guest::Cdecl,
                              uint8_t(uint32_t handle, uint32_t object)>
    kObjectHandleIs;
inline constexpr guest::Entry<0x5C0E7, guest::Cdecl,
                              uint8_t(uint32_t a, uint32_t b, uint32_t out)>
    kObjectShapesOverlap;
inline constexpr guest::Entry<0x149447, guest::Cdecl,
                              void(uint32_t fileName, uint32_t image)>
    kOpenFrontEndMovie;
inline constexpr guest::Entry<0x535FC, guest::Cdecl,
                              uint32_t(uint32_t name, uint32_t offsetWord, uint32_t sizeWord)>
    kOpenPackFile;
inline constexpr guest::Entry<0x53631, guest::Cdecl, uint32_t(uint32_t name, int32_t start)> kOpenStreamFile;
inline constexpr guest::Entry<0x558D4, guest::Cdecl, void(uint32_t address)> kOperatorDelete;
inline constexpr guest::Entry<0x558BA, guest::Cdecl, uint32_t(uint32_t size)> kOperatorNew;
// The float sits between two address words. Passed as an integer it would be converted to a float
// of that value, so raw float bits must not be given here.
inline constexpr guest::Entry<0x2BE1A, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t centre, float extra, uint32_t halfExtents,
                                       uint32_t angle)>
    kOrientedRectConstruct;
// Writes kPackedAutomapBytes to the destination, which must have room for them, and returns that
// count. Only the explored levels of even columns and rows are saved; the cells between and the
// low bits of each cell are not.
inline constexpr guest::Entry<0x53CD1, guest::Cdecl, uint32_t(uint32_t destination)> kPackAutomap;
inline constexpr guest::Entry<0x53566, guest::Cdecl, uint32_t()> kPackMemoryUsed;
inline constexpr guest::Entry<0x642FF, guest::Cdecl, void()> kPathServiceCreate;
inline constexpr guest::Entry<0x63867, guest::Cdecl, void()> kPathServiceReset;
inline constexpr guest::Entry<0x59128, guest::Cdecl, void()> kPopQueryExcludeMask;
inline constexpr guest::Entry<0x78DE1, guest::Cdecl,
                              uint32_t(uint32_t block, uint32_t size)>
    kPrepareLevelGeometry;
inline constexpr guest::Entry<0x57760, guest::Cdecl,
                              void(uint32_t model, float floor, float size, uint32_t word, uint32_t matrix,
                                   uint32_t maskLow, uint32_t maskHigh, uint32_t animation, uint32_t last)>
    kPrepareModel;
inline constexpr guest::Entry<0x73EE3, guest::Cdecl, uint32_t(uint32_t record)> kPrepareTexture;
// The argument list is that of kSetDrawSettings, so swapping the two compiles without a word. The
// a and b groups are words, so a negative value has to be sign-extended to 32 bits.
inline constexpr guest::Entry<0x51670, guest::Cdecl,
                              void(float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2,
                                   uint32_t a3, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3,
                                   uint32_t kept)>
    kPushDrawSettings;
inline constexpr guest::Entry<0x590FF, guest::Cdecl, void(uint32_t mask)> kPushQueryExcludeMask;
// The fourth argument is an unnamed float that must be filled to keep the radius and the mask in
// place.
inline constexpr guest::Entry<0x75C61, guest::Cdecl,
                              double(uint32_t level, float x, float y, float, float radius, uint32_t mask)>
    kQueryFloorPatches;
// The box is six floats by value, minimum corner first, and not the address of a box. The buffer
// at out must hold as many entries as the capacity says.
inline constexpr guest::Entry<0x5AC73, guest::Cdecl,
                              uint32_t(float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                                       uint32_t out, int32_t capacity)>
    kQueryObjectsInBox;
// A word stands between the model and the mask halves, unlike in kModelPartMask's result, which
// can be split straight into the last two arguments.
inline constexpr guest::Entry<0x55F40, guest::Cdecl,
                              void(uint32_t model, uint32_t word, uint32_t maskLow, uint32_t maskHigh)>
    kQueueModelShadow;
inline constexpr guest::Entry<0x52AFB, guest::Cdecl, void(int32_t level)> kRaisePackLevels;
inline constexpr guest::Entry<0x6AEE9, guest::Cdecl, void(int32_t level)> kRaiseSampleLevels;
// GameObject::RandomPointInUnitSphere
inline constexpr guest::Entry<0x5A119, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t result)>
    kRandomPointInUnitSphere;
// GameObject::RandomPointInUnitSphereInPlace
inline constexpr guest::Entry<0x5A0A8, guest::Thiscall,
                              void(uint32_t self, uint32_t out)>
    kRandomPointInUnitSphereInPlace;
// The offset comes last, after the length. The two are both plain words, so the compiler cannot
// notice them swapped.
inline constexpr guest::Entry<0x53755, guest::Cdecl,
                              void(uint32_t name, uint32_t buffer, uint32_t length, uint32_t offset)>
    kReadPackFile;
inline constexpr guest::Entry<0x3A8CE, guest::Cdecl,
                              void(uint32_t handler, int32_t order, uint32_t name, uint32_t mask)>
    kRegisterFrameCallback;
inline constexpr guest::Entry<0x6C318, guest::Cdecl,
                              int32_t(uint32_t name, uint32_t header, uint32_t skip, uint32_t residentSize)>
    kRegisterSample;
inline constexpr guest::Entry<0x72CB6, guest::Cdecl, void(uint32_t block)> kRegisterStringBlock;
// Hands the index buffer to the platform's release call and sets its word to 0, so that the old
// handle is no longer found there.
inline constexpr guest::Entry<0x53C45, guest::Cdecl, void()> kReleaseAutomapMesh;
inline constexpr guest::Entry<0x752B2, guest::Cdecl, void(uint32_t level)> kReleaseLevelResources;
inline constexpr guest::Entry<0x6CA99, guest::Cdecl, void(int32_t level)> kReleaseLevelSounds;
inline constexpr guest::Entry<0x5284F, guest::Cdecl, uint32_t(uint32_t node)> kReleaseLinkPair;
// PathService::ReleaseMemory
inline constexpr guest::Entry<0x633B2, guest::Cdecl, void()> kReleaseMemory;
inline constexpr guest::Entry<0x73DB4, guest::Cdecl, void(uint32_t record)> kReleaseTexture;
inline constexpr guest::Entry<0x5ABC8, guest::Cdecl, void(uint32_t object)> kRelinkInPositionGrid;
inline constexpr guest::Entry<0x6C2A8, guest::Cdecl, void(uint32_t header)> kRemoveSample;
// BlockPool::ReportName
inline constexpr guest::Entry<0x55C7F, guest::Thiscall, void(uint32_t self)> kReportName;
inline constexpr guest::Entry<0x54B9B, guest::Cdecl, void(int32_t outcome)> kReportOutcome;
inline constexpr guest::Entry<0x63F72, guest::Cdecl,
                              uint8_t(uint32_t requester, uint32_t goalObject, uint32_t ignore, uint32_t kind)>
    kRequestPathToObject;
// The same argument list as kRequestPathToObject, but the goal is a position and not an object.
// Both are plain words, so the compiler accepts either for either.
inline constexpr guest::Entry<0x63F4F, guest::Cdecl,
                              uint8_t(uint32_t requester, uint32_t goal, uint32_t ignore, uint32_t kind)>
    kRequestPathToPosition;
inline constexpr guest::Entry<0x5506D, guest::Cdecl, void()> kResetAllocationCount;
// Clears the fill colour and colour A and sets LightsOff. Colour B, the scale and the point light
// flag stay as they were. It shares no field with kCopyDrawColourOffsets, so the two can be called
// in either order.
inline constexpr guest::Entry<0x50C3A, guest::Cdecl, void()> kResetDrawColourState;
inline constexpr guest::Entry<0x50BE9, guest::Cdecl, void()> kResetDrawSettingsWord;
inline constexpr guest::Entry<0x55F14, guest::Cdecl, uint32_t()> kResetModelDrawState;
inline constexpr guest::Entry<0x459D5, guest::Cdecl, void(int32_t which)> kResetOptionSettings;
inline constexpr guest::Entry<0x54B82, guest::Cdecl, void()> kResetProgressClock;
inline constexpr guest::Entry<0x140F44, guest::Cdecl, void()> kResetScissor;
inline constexpr guest::Entry<0x52C84, guest::Cdecl, uint32_t()> kResetStream;
inline constexpr guest::Entry<0x59E7A, guest::Cdecl,
                              void(uint32_t table, uint32_t names)>
    kResolveCachedPackItems;
inline constexpr guest::Entry<0x5BB9F, guest::Cdecl,
                              int32_t(uint32_t block, uint32_t useFilter)>
    kRestoreObjectsFromBlock;
inline constexpr guest::Entry<0x105137, guest::Cdecl, uint32_t()> kReturnZero;
inline constexpr guest::Entry<0x140460, guest::Cdecl, uint32_t()> kReturnsOne;
// Raises cells around the position, from 255 at the centre to 0 at distance 3, and never lowers
// one. Corners are sent only for cells that rise, so repeating a call at the same place sends
// none. Positions off the grid change nothing.
inline constexpr guest::Entry<0x541D7, guest::Cdecl, void(float x, float y)> kRevealAround;
// Raises the cells within the current rows and columns to full and sends each corner with alpha
// 255, so the grid must be loaded first: with size 0 there is nothing to raise.
inline constexpr guest::Entry<0x53C4A, guest::Cdecl, void()> kRevealWholeMap;
inline constexpr guest::Entry<0x5DD5F, guest::Cdecl,
                              void(uint32_t object, uint32_t raw)>
    kRunScriptProperties;
inline constexpr guest::Entry<0x50D36, guest::Cdecl, void(uint32_t out)> kSaveDrawSettings;
// The capacity is signed and follows the output address; the buffer must really be that large, as
// the routine has no other word for its size.
inline constexpr guest::Entry<0x5DC1B, guest::Cdecl,
                              int32_t(uint32_t output, int32_t capacity)>
    kSaveObjectState;
inline constexpr guest::Entry<0x51385, guest::Cdecl, void(float s0, float s1, float s2)> kScaleDrawColours;
inline constexpr guest::Entry<0x68AD9, guest::Cdecl, int32_t(float u)> kScreenXFromUnit;
inline constexpr guest::Entry<0x68B97, guest::Cdecl, int32_t(float u)> kScreenYFromUnit;
inline constexpr guest::Entry<0x698E2, guest::Cdecl, uint32_t()> kScriptManagerInstance;
inline constexpr guest::Entry<0x697A1, guest::Thiscall,
                              uint32_t(uint32_t self, uint32_t name, uint32_t pack)>
    kScriptManagerLoad;
inline constexpr guest::Entry<0x4B15C, guest::Cdecl,
                              void(int32_t outcome, uint32_t one, uint32_t zero)>
    kSendSessionMessage;
// Adds the offsets to the settings' colour B, where kCopyDrawColourOffsets stores them alone. With
// 40 in the settings, an offset of -5 is applied to the 40 here but stays -5 there.
inline constexpr guest::Entry<0x5131D, guest::Cdecl, void(uint32_t record)> kSetDrawColourOffsets;
// Marker drawing leaves this state as it found it. Other callers that change it for a draw have to
// think of the draws that follow.
inline constexpr guest::Entry<0x140254, guest::Cdecl, void(uint32_t value)> kSetDrawDepthWrite;
inline constexpr guest::Entry<0x515BD, guest::Cdecl,
                              void(float x, float y, float z, uint32_t a0, uint32_t a1, uint32_t a2,
                                   uint32_t a3, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3,
                                   uint32_t kept)>
    kSetDrawSettings;
inline constexpr guest::Entry<0x50BD3, guest::Cdecl, void(float w)> kSetDrawSettingsWord;
// Takes a guest address, since the hook is called by guest code; a host pointer would mean nothing
// there.
inline constexpr guest::Entry<0x59681, guest::Cdecl, void(uint32_t routine)> kSetEventHook;
inline constexpr guest::Entry<0x5D390, guest::Cdecl,
                              void(uint32_t object, uint32_t model)>
    kSetExtentsFromModel;
inline constexpr guest::Entry<0x50CD5, guest::Cdecl,
                              void(float x, float y, float z, uint32_t record)>
    kSetFillLight;
// The level is the second argument. A single argument would land in the ignored slot and leave the
// level to whatever lies next on the stack.
inline constexpr guest::Entry<0x50EE5, guest::Cdecl,
                              void(uint32_t ignored, int32_t level)>
    kSetFlatLightConstants;
inline constexpr guest::Entry<0x50C01, guest::Cdecl, void(uint32_t on)> kSetFloorLighting;
// GameObject::SetIndexedShort4
inline constexpr guest::Entry<0x5A186, guest::Thiscall,
                              void(uint32_t self, uint32_t value)>
    kSetIndexedShort4;
// GameObject::SetIndexedShort68
inline constexpr guest::Entry<0x5A217, guest::Thiscall,
                              void(uint32_t self, uint32_t value)>
    kSetIndexedShort68;
// GameObject::SetIndexedWord8
inline constexpr guest::Entry<0x5A1CB, guest::Thiscall, void(uint32_t self, uint32_t value)> kSetIndexedWord8;
inline constexpr guest::Entry<0x50DF3, guest::Cdecl, void(float i)> kSetLightIntensity;
// The argument list matches kSetFillLight, three floats by value and then the address of a record,
// so only the name keeps the two lights apart at a call.
inline constexpr guest::Entry<0x50C7C, guest::Cdecl,
                              void(float x, float y, float z, uint32_t record)>
    kSetMainLight;
// Alpha is on the 0 to 255 scale and finer than what the grid keeps. An alpha of 170 is stored as
// level 10 and comes back from a saved map as 160.
inline constexpr guest::Entry<0x13F58D, guest::Cdecl,
                              void(int32_t column, int32_t row, uint32_t alpha)>
    kSetMapCornerAlpha;
inline constexpr guest::Entry<0x55EE5, guest::Cdecl, void()> kSetModelDrawFlag;
inline constexpr guest::Entry<0x55EED, guest::Cdecl, void()> kSetModelDrawFlag2;
inline constexpr guest::Entry<0x56B65, guest::Cdecl, void(int32_t level)> kSetModelDrawLevel;
inline constexpr guest::Entry<0x56BCD, guest::Cdecl,
                              void(uint32_t a, uint32_t b, uint32_t c)>
    kSetModelDrawParams;
inline constexpr guest::Entry<0x55EF5, guest::Cdecl, void(float scale)> kSetModelDrawScale;
inline constexpr guest::Entry<0x56B83, guest::Cdecl, void(float scale)> kSetModelShadowScale;
inline constexpr guest::Entry<0xCE528, guest::Cdecl, void(uint32_t object)> kSetObjectDisabled;
inline constexpr guest::Entry<0x52A57, guest::Cdecl, uint32_t(uint32_t table)> kSetPackAllocatorHooks;
inline constexpr guest::Entry<0x52D28, guest::Cdecl, void()> kSetPackFlag;
inline constexpr guest::Entry<0x140890, guest::Cdecl,
                              void(int32_t reg, uint32_t data, uint32_t count)>
    kSetPixelShaderConstantWrapper;
// GameObject::SetPosition
inline constexpr guest::Entry<0x5D8CE, guest::Thiscall, void(uint32_t self, uint32_t position)> kSetPosition;
inline constexpr guest::Entry<0x54AF7, guest::Cdecl, void(int32_t value)> kSetProgressAux;
inline constexpr guest::Entry<0x54B3E, guest::Cdecl, void(int32_t state, int32_t keep)> kSetProgressState;
inline constexpr guest::Entry<0x54D4C, guest::Cdecl,
                              void(uint32_t name, int32_t value, int32_t notify)>
    kSetProgressValue;
inline constexpr guest::Entry<0x5968B, guest::Cdecl, void(uint32_t routine)> kSetRecordFilterHook;
inline constexpr guest::Entry<0x1409DE, guest::Cdecl,
                              void(uint32_t state, uint32_t value)>
    kSetRenderStateCached;
inline constexpr guest::Entry<0x14082E, guest::Cdecl, void(int32_t n)> kSetShaderStateIfChanged;
// GameObject::SetSizeFactor
inline constexpr guest::Entry<kGameObjectSetSizeFactorAt, guest::Thiscall,
                              void(uint32_t self, float value)>
    kSetSizeFactor;
// GameObject::SetStateMask
inline constexpr guest::Entry<0x5D91F, guest::Thiscall,
                              void(uint32_t self, uint32_t low, uint32_t high)>
    kSetStateMask;
inline constexpr guest::Entry<0x140CAB, guest::Cdecl,
                              void(uint32_t stage, uint32_t texture, uint32_t palette)>
    kSetTextureCached;
inline constexpr guest::Entry<0x140C2B, guest::Cdecl,
                              void(uint32_t stage, uint32_t type, uint32_t value)>
    kSetTextureStageStateCached;
// The data word is a guest address, so constants computed on the host have to be stored in guest
// memory before the call.
inline constexpr guest::Entry<0x140860, guest::Cdecl,
                              void(int32_t reg, uint32_t data, uint32_t count)>
    kSetVertexConstants;
inline constexpr guest::Entry<0x1407A4, guest::Cdecl, void(int32_t n)> kSetVertexProgramCached;
// GameObject::SideDistanceTo
inline constexpr guest::Entry<0x59C0A, guest::Cdecl, double(uint32_t a, uint32_t b)> kSideDistanceTo;
inline constexpr guest::Entry<0x6AF0E, guest::Cdecl, int32_t()> kSoundMemoryFree;
// The done word stands between the buffer and the length, so this is not kReadPackFile with one
// more argument at the end.
inline constexpr guest::Entry<0x53683, guest::Cdecl,
                              void(uint32_t name, uint32_t buffer, uint32_t done, uint32_t length,
                                   uint32_t offset)>
    kStartPackRead;
inline constexpr guest::Entry<0x125B03, guest::Thiscall, void(uint32_t self, uint32_t value)> kStoreWordAt24;
// Takes a stand word that the other three kSupport views lack. kTestObjectContact has the same
// four arguments in the same order.
inline constexpr guest::Entry<0x5C76C, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t support, uint32_t stand)>
    kSupportCircleRect;
inline constexpr guest::Entry<0x5C727, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t support)>
    kSupportCircles;
inline constexpr guest::Entry<0x5C7B2, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t support)>
    kSupportRectCircle;
inline constexpr guest::Entry<0x5C7F7, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t support)>
    kSupportRects;
// Position and direction are addresses here, while kSweepTestObjects takes the address of a
// position but the movement as three floats.
inline constexpr guest::Entry<0x5CF33, guest::Cdecl,
                              uint32_t(uint32_t position, uint32_t direction, float radius, float reach,
                                       uint32_t low, uint32_t high, uint32_t distanceOut, uint32_t normalOut,
                                       uint32_t objectOut)>
    kSweepPointAgainstObjects;
// Declared float, while the floor height queries above are double. Both arrive in ST(0), but this
// view rounds the value to single precision.
inline constexpr guest::Entry<0x79795, guest::Cdecl,
                              float(uint32_t level, float x, float y, float z, float mx, float my, float mz,
                                    float radius, uint32_t mask, uint32_t normal, uint32_t reach)>
    kSweepSphereFloorPatches;
// The words f1 and f2 stand on either side of the normal's address, so leaving out the first would
// make the address be read as f1.
inline constexpr guest::Entry<0x59CD8, guest::Cdecl,
                              uint32_t(uint32_t position, float dx, float dy, float dz, float radius,
                                       uint32_t f1, uint32_t normalOut, uint32_t f2)>
    kSweepTestObjects;
inline constexpr guest::Entry<0x55FB8, guest::Cdecl,
                              uint8_t(uint32_t model, uint32_t n)>
    kTestModelSectionBit;
inline constexpr guest::Entry<0x5C63C, guest::Cdecl,
                              uint32_t(uint32_t a, uint32_t b, uint32_t support, uint32_t stand)>
    kTestObjectContact;
inline constexpr guest::Entry<0x5D4D4, guest::Cdecl, uint32_t(uint32_t a, uint32_t b)> kTestObjectContactFull;
inline constexpr guest::Entry<0x1C90F, guest::Cdecl, uint32_t()> kTextDatabaseInstance;
inline constexpr guest::Entry<0x50E28, guest::Cdecl, uint32_t(uint32_t node)> kUnlinkListNode;
inline constexpr guest::Entry<0x53225, guest::Cdecl, void(uint32_t data)> kUnloadPack;
inline constexpr guest::Entry<0x53580, guest::Cdecl, void(int32_t level)> kUnloadPacksAtOrBelow;
// Has to follow each kLockMapVertices, on early exits as well, as the automap's reveal does with
// its single pair.
inline constexpr guest::Entry<0x13F130, guest::Cdecl, void()> kUnlockMapVertices;
// Reads as many bytes as kPackAutomap writes and returns the same count. Cells between saved ones
// get the rounded-up average of their neighbours, so 15 and 0 give 8, and column 215 copies column
// 214. The low bits of each cell are kept, and the corner alphas are sent again.
inline constexpr guest::Entry<0x53D12, guest::Cdecl, uint32_t(uint32_t source)> kUnpackAutomap;
inline constexpr guest::Entry<0x72C64, guest::Cdecl, void(uint32_t block)> kUnregisterStringBlock;
// GameObject::UpdateActivationByDistance
inline constexpr guest::Entry<0x5A9D8, guest::Cdecl,
                              bool(uint32_t object, int32_t radius)>
    kUpdateActivationByDistance;
inline constexpr guest::Entry<0x64896, guest::Cdecl, void()> kUpdateRumbleRamp;
// The vector's address goes on the stack here but in ECX for kVec3fLength, so one view cannot
// stand in for the other even though both take a single word.
inline constexpr guest::Entry<0x1C8A1, guest::Cdecl, double(uint32_t v)> kVec2fLength;
inline constexpr guest::Entry<0x22C54, guest::Thiscall, double(uint32_t self)> kVec3fLength;
inline constexpr guest::Entry<0x5343D, guest::Cdecl, void(uint32_t wait)> kWaitForPackRead;
inline constexpr guest::Entry<0x637E3, guest::Cdecl, void(uint32_t object)> kWorldIndexInsert;
inline constexpr guest::Entry<0x637F1, guest::Cdecl, void(uint32_t object)> kWorldIndexRemove;

}  // namespace core
