#include "core/source_text.h"

#include "base/utf8.h"
#include "core/gbk.h"
#include "core/lines.h"
#include "platform/host.h"

namespace {

// The text between the steps, and whether a step has settled its encoding.
struct Decoding {
  std::string bytes;
  bool settled = false;
  SourceText result;
};

// Notepad's "Unicode" (FF FE, little-endian) and "Unicode big endian" (FE FF): converted to
// UTF-8, which settles the encoding.
void FromUtf16(Decoding* d) {
  const bool little = d->bytes.compare(0, 2, "\xFF\xFE") == 0;
  const bool big = d->bytes.compare(0, 2, "\xFE\xFF") == 0;
  if (!little && !big) return;
  d->bytes = Utf16ToUtf8(d->bytes.substr(2), big);
  d->result.utf16 = true;
  d->settled = true;
}

void DropUtf8Mark(Decoding* d) {
  if (d->bytes.compare(0, 3, "\xEF\xBB\xBF") != 0) return;
  d->bytes.erase(0, 3);
  d->result.bom = true;
  d->result.encoding = SourceEncoding::kUtf8;
  d->settled = true;
}

void DecideEncoding(Decoding* d) {
  const Utf8Survey utf8 = SurveyUtf8(d->bytes);
  if (!d->settled && utf8.ill_formed > 0 && utf8.sequences <= utf8.ill_formed && IsGbk(d->bytes)) {
    d->result.encoding = SourceEncoding::kGbk;
    return;
  }
  d->result.encoding = SourceEncoding::kUtf8;
  if (utf8.ill_formed > 0) d->result.first_bad_line = LineOf(d->bytes, utf8.first_ill_formed);
}

void ConvertToGbk(Decoding* d) {
  if (d->result.encoding == SourceEncoding::kGbk) {
    d->result.gbk = std::move(d->bytes);
  } else {
    d->result.gbk = host::Utf8ToGbk(d->bytes);
  }
}

}  // namespace

SourceText DecodeUserProgram(std::string bytes) {
  Decoding d;
  d.bytes = std::move(bytes);
  for (void (*step)(Decoding*) : {FromUtf16, DropUtf8Mark, DecideEncoding, ConvertToGbk}) step(&d);
  return std::move(d.result);
}
