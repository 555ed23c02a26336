#pragma once
// A small pack that loads, built in memory: pack.zon with two areas and two levels, a tile
// sheet, the built-in params.zon and two area files; texts and sound on request.
#include "pack/pack_files.hpp"

#include <string>
#include <string_view>

namespace vorlanth::pack::testing {

// The whole content of a file.
std::string file_text(const std::string& path);

// `text` with its first `piece` replaced by `by`.
std::string with(std::string text, std::string_view piece, std::string_view by);

// pack.zon of the plain pack; "// more" marks where set_more puts further fields.
extern const std::string plain_pack_zon;
extern const std::string plain_texts_zon;
extern const std::string plain_sound_zon;

// One area of 15 rows of 32 cells: ground of tile 1 in the bottom two rows and a coin.
std::string area_text();

MemberTable plain_pack();
void add_texts(MemberTable& t);  // texts.zon and font.png
void add_sound(MemberTable& t);  // sound.zon and beep.wav
void set_more(MemberTable& t, std::string_view more);

}
