/*
 * Loads the texts in steps that each need the one before: the sheet's name comes out of the parsed
 * texts, and the checks need texts and sheet together. The first error ends the load.
 */
#include "pack/image.hpp"
#include "pack/texts.hpp"

namespace vorlanth::pack {

Result<PackTexts> load_texts(const PackSource& source, const PackRecord& record, std::span<const Area> areas) {
    PackTexts out;
    if (!record.texts) return out;
    const std::string& file = *record.texts;
    if (Status s = check_plain_file_name(source, file); !s) return fail(s.error());
    Result<MemberBytes> bytes = read_pack_member(source, file);
    if (!bytes) return fail(bytes.error());
    Result<Texts> texts = read_texts(file, bytes->text(), *source.problem);
    if (!texts) return fail(texts.error());
    if (Status s = check_plain_file_name(source, texts->font.sheet); !s) return fail(s.error());
    Result<Sheet> sheet = load_sheet(source, texts->font.sheet);
    if (!sheet) return fail(sheet.error());
    if (Status s = check_texts(file, *texts, *sheet, record.levels, record.areas, areas, *source.problem); !s)
        return fail(s.error());
    // Moved only now, because check_texts reads both; a failed load never returns half-filled
    // texts.
    out.texts = std::move(*texts);
    out.font_sheet = std::move(*sheet);
    return out;
}

}
