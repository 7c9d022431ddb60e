#pragma once
// The game's data that the program does not hold at an address of its own, as a player's disc
// gives it, every name and value the disc's own (drawn, none the program's stand-in): the
// routines whose locators the way to the menu and into the new game uses, compiled for the
// console's processor from compiled/ and placed at their entries, with the values they hand on
// placed where their code refers to them; and the few values no locator reaches, which the disc
// gives in its game-data table.

#include "program/disc_names.h"
#include "program/synthetic_disc.h"

namespace disc {

// The compiled files the disc places, at their routines' entries, besides the item kinds'
// routine and the render device, each written in one of two ways by the seed: the kinds' twelve
// compares (pack_item_kinds) and the pixel-shader table stored entry by entry (render_device) on a
// disc of an even seed, the same steps as a loop over a table (pack_item_kinds_loop) and the table
// stored definition by definition (render_device_in_definition_order) on one of an odd seed.
inline constexpr const char* kDiscCompiledFiles[] = {
    "c_runtime",  // the stack cookie's check and the stack probe, which the others' code may call
    "front_end", "game_session", "model_shadows", "level_scripts", "front_end_command_routines", "front_end_commands",
    "packs", "sound_samples", "progress", "lighting",
    "draw_layers",  // the queue's replay that the platform layer's present calls
    "platform", "platform_movie", "audio",
    "block_pools", "script_manager", "text_database", "hero_table", "save_sequences", "components", "automap",
    "controllers", "screen_scaling", "hero_attributes", "map_mesh",
    "model_drawing", "object_sweep", "light_passes", "music_volumes", "sample_play",
    "keyed_lookup", "text_database_construct", "save_worker", "front_end_draw", "front_end_actions"};

// Places the compiled routines of a compiler and level with the disc's own values of
// what they hand on (the names from d.names, the others drawn with `draw`), fills d.ownValues, and
// writes the table's entries for the values no locator reaches.
void WriteGameData(SyntheticDisc& d, NameDraw& draw, const GuestBuild& build);

}  // namespace disc
