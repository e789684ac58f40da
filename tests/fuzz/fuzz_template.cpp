// Feeds bytes to the reader of a member's template file: the PNG chunk walk, the settings' JSON
// and every bound checked against the card. A template read back fits its card, and its
// settings written back into the file read the same again. The background's decoding is the
// raster target's work.

#include "fuzzing.h"
#include "templatefile.h"
#include "untrustedtext.h"

#include <cstdint>

using card::readTemplate;
using card::templateNameProblem;
using card::TemplateProblem;
using card::TemplateReading;
using card::templateSettingsProblem;
using card::withTemplateSettings;
using card::模版信息;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool quiet = (fuzzing::quietQt(), true);
    (void)quiet;
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const TemplateReading reading = readTemplate(bytes, false);
    fuzzing::require(reading.value.has_value() == (reading.problem == TemplateProblem::None));
    if (!reading.value)
        return 0;
    const 模版信息 &read = *reading.value;
    fuzzing::require(templateSettingsProblem(read) == TemplateProblem::None);
    fuzzing::require(templateNameProblem(read.name) == TemplateProblem::None
        && sys::isCleanText(read.name) && sys::isCleanText(read.fontFamily));
    const TemplateReading again = readTemplate(withTemplateSettings(bytes, read), false);
    fuzzing::require(again.value.has_value());
    const 模版信息 &second = *again.value;
    fuzzing::require(second.name == read.name && second.cardSize == read.cardSize
        && second.头像左边 == read.头像左边 && second.头像顶边 == read.头像顶边
        && second.头像宽度 == read.头像宽度 && second.头像高度 == read.头像高度
        && second.文字颜色 == read.文字颜色 && second.文字左边 == read.文字左边
        && second.文字顶边 == read.文字顶边 && second.fontFamily == read.fontFamily
        && second.fontPixelSize == read.fontPixelSize && second.fontWeight == read.fontWeight
        && second.textEffect == read.textEffect && second.effectColor == read.effectColor
        && second.showCaptions == read.showCaptions && second.lineSpacing == read.lineSpacing);
    return 0;
}
