/*
 * Turns directory descriptions into TIFF bytes. Each TTiffIfd method appends a TItem, and Build
 * writes the header, then hands each directory to TWriter::WriteIfd. WriteIfd writes the count,
 * reserves the 12-byte entry table and the next-offset word, then fills each entry, appending
 * out-of-line values, sub-directories and strip data after them at even offsets. Build then links
 * the chain by patching each previous next-offset word. Items are held by shared_ptr, so copies of
 * a TTiffIfd share the items added before the copy.
 */
#include "tests/support/tiff_builder.h"

namespace tw::test {

// Kind chooses which of the fields WriteIfd reads. CountTag is the byte-counts tag for arrays and
// the optional length tag for blocks.
struct TTiffIfd::TItem {
  enum TKind { kData, kEntry, kSub, kArray, kBlock } Kind = kData;
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint32_t Value = 0;            // kEntry
  std::vector<uint8_t> Bytes;    // kData (file order), kBlock
  std::vector<uint32_t> Values;  // kData from Add(): encoded when written
  // Only Add sets this. Values are then encoded at write time, when the byte order is known;
  // otherwise Bytes are written exactly as given.
  bool EncodeValues = false;
  std::shared_ptr<TTiffIfd> Sub;            // kSub
  std::vector<std::vector<uint8_t>> Parts;  // kArray
  uint16_t CountTag = 0;                    // kArray: byte counts; kBlock: length tag
};

namespace {

// Size in bytes of one value of a TIFF field type. Any type not listed, including unknown ones,
// counts as 1 byte.
int TypeSize(uint16_t type) {
  switch (type) {
    case 3:
    case 8:
      return 2;
    case 4:
    case 9:
    case 11:
    case 13:
      return 4;
    case 5:
    case 10:
    case 12:
      return 8;
    default:
      return 1;
  }
}

class TWriter {
 public:
  explicit TWriter(bool littleEndian) : fLE(littleEndian) {}
  std::vector<uint8_t> fOut;

  void Put(uint32_t value, int size) { PutAt(fOut.size(), value, size, true); }
  // Writes the low size bytes of value at pos in the file's byte order. For example, 0x0102 as 2
  // bytes gives 02 01 little-endian and 01 02 big-endian. With append the buffer first grows by
  // size, so pos must be the old end.
  void PutAt(size_t pos, uint32_t value, int size, bool append = false) {
    if (append) fOut.resize(fOut.size() + static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
      const int shift = fLE ? 8 * i : 8 * (size - 1 - i);
      fOut[pos + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> shift);
    }
  }
  // Offsets are kept even by padding with one zero byte.
  void Align() {
    if (fOut.size() % 2) fOut.push_back(0);
  }
  // Returns the aligned offset of the appended bytes, which becomes an entry's value word.
  uint32_t Append(const std::vector<uint8_t>& bytes) {
    Align();
    const auto at = static_cast<uint32_t>(fOut.size());
    fOut.insert(fOut.end(), bytes.begin(), bytes.end());
    return at;
  }
  // Uses the same byte layout as PutAt but into a new vector, and each value is truncated to the
  // type's size.
  std::vector<uint8_t> Encode(uint16_t type, const std::vector<uint32_t>& values) const {
    std::vector<uint8_t> bytes;
    const int size = TypeSize(type);
    for (uint32_t v : values)
      for (int i = 0; i < size; ++i) {
        const int shift = fLE ? 8 * i : 8 * (size - 1 - i);
        bytes.push_back(static_cast<uint8_t>(v >> shift));
      }
    return bytes;
  }

  // Writes the directory (and everything it points to); returns its offset and the
  // position of its next-offset word.
  std::pair<uint32_t, size_t> WriteIfd(const TTiffIfd& ifd) {
    Align();
    const auto at = static_cast<uint32_t>(fOut.size());
    struct TOut {
      uint16_t Tag, Type;
      uint32_t Count;
    };
    // Expand arrays and blocks into plain entries first.
    std::vector<std::pair<TOut, std::shared_ptr<TTiffIfd::TItem>>> entries;
    // An array yields an offsets entry and a byte-counts entry, each a LONG with one value per
    // part. A block yields its offset entry and, if CountTag is set, a length entry. Both entries
    // share one item and are told apart below by comparing Tag.
    for (const auto& item : ifd.Items()) {
      if (item->Kind == TTiffIfd::TItem::kArray) {
        const auto n = static_cast<uint32_t>(item->Parts.size());
        entries.push_back({{item->Tag, 4, n}, item});
        entries.push_back({{item->CountTag, 4, n}, item});
      } else if (item->Kind == TTiffIfd::TItem::kBlock) {
        entries.push_back({{item->Tag, 4, 1}, item});
        if (item->CountTag) entries.push_back({{item->CountTag, 4, 1}, item});
      } else {
        entries.push_back({{item->Tag, item->Type, item->Count}, item});
      }
    }
    // An override writes a false count, but the table still holds every real entry.
    const uint16_t count = ifd.CountOverride().value_or(static_cast<uint16_t>(entries.size()));
    Put(count, 2);
    // The table is reserved before any data is appended, so it directly follows the count.
    // Everything the entries point to lands after the next-offset word.
    const size_t table = fOut.size();
    fOut.resize(table + 12 * entries.size());
    const size_t nextPos = fOut.size();
    // Zero ends the chain unless the override below or Build patches it.
    Put(0, 4);
    for (size_t i = 0; i < entries.size(); ++i) {
      const auto& [e, item] = entries[i];
      const size_t pos = table + 12 * i;
      PutAt(pos, e.Tag, 2);
      PutAt(pos + 2, e.Type, 2);
      PutAt(pos + 4, e.Count, 4);
      const size_t valuePos = pos + 8;
      switch (item->Kind) {
        case TTiffIfd::TItem::kEntry:
          PutAt(valuePos, item->Value, 4);
          break;
        case TTiffIfd::TItem::kData: {
          // Rational values are two words each, so they are encoded as LONGs. Count stays the pair
          // count, so size uses 8 bytes per value.
          const bool rational = e.Type == 5 || e.Type == 10;
          const std::vector<uint8_t> bytes =
              item->EncodeValues ? Encode(rational ? uint16_t{4} : e.Type, item->Values)
                                 : item->Bytes;
          // The inline choice uses the declared count, not the bytes supplied. With type 3, Raw
          // count 2 and one byte is inline, padded with zero. Count 3 is 6 bytes, so whatever
          // bytes exist are appended.
          const uint64_t size = uint64_t{e.Count} * static_cast<uint64_t>(TypeSize(e.Type));
          if (size <= 4) {
            for (size_t b = 0; b < 4; ++b) fOut[valuePos + b] = b < bytes.size() ? bytes[b] : 0;
          } else {
            PutAt(valuePos, Append(bytes), 4);
          }
          break;
        }
        case TTiffIfd::TItem::kSub:
          // The sub-directory is written in the middle of filling this table, which works because
          // the table is already reserved. Its own next-offset word stays 0 unless it has an
          // override.
          PutAt(valuePos, WriteIfd(*item->Sub).first, 4);
          break;
        case TTiffIfd::TItem::kBlock:
          // The offset entry receives where the block was appended, and the length entry receives
          // its byte size.
          if (e.Tag == item->Tag)
            PutAt(valuePos, Append(item->Bytes), 4);
          else
            PutAt(valuePos, static_cast<uint32_t>(item->Bytes.size()), 4);
          break;
        case TTiffIfd::TItem::kArray: {
          std::vector<uint32_t> values;
          if (e.Tag == item->Tag) {
            for (const auto& part : item->Parts) values.push_back(Append(part));
          } else {
            for (const auto& part : item->Parts)
              values.push_back(static_cast<uint32_t>(part.size()));
          }
          // A single value fits in the word itself. More values go out of line as a LONG array;
          // three strips, for example, append 12 bytes. With no parts the entry count is 0 and the
          // word points at an empty append.
          if (values.size() == 1)
            PutAt(valuePos, values[0], 4);
          else
            PutAt(valuePos, Append(Encode(4, values)), 4);
          break;
        }
      }
    }
    // The override replaces the zero only after all of this directory's data has been written.
    if (ifd.NextOverride()) PutAt(nextPos, *ifd.NextOverride(), 4);
    return {at, nextPos};
  }

 private:
  bool fLE;
};

}  // namespace

TTiffIfd& TTiffIfd::Add(uint16_t tag, uint16_t type, std::vector<uint32_t> values) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kData;
  item->Tag = tag;
  item->Type = type;
  item->Count = static_cast<uint32_t>(values.size());
  item->Values = std::move(values);
  item->EncodeValues = true;
  fItems.push_back(item);
  return *this;
}

// Flattens the pairs into numerator and denominator words. Add sets Count to the word count, so
// Count is reset to the pair count and Type to the requested type afterwards. For example, {{1,
// 2}} gives words 1, 2 and count 1.
TTiffIfd& TTiffIfd::Rational(uint16_t tag, std::vector<std::pair<uint32_t, uint32_t>> values,
                             uint16_t type) {
  std::vector<uint32_t> words;
  for (auto [num, den] : values) {
    words.push_back(num);
    words.push_back(den);
  }
  Add(tag, 4, words);  // encoded as 32-bit words
  fItems.back()->Type = type;
  fItems.back()->Count = static_cast<uint32_t>(values.size());
  return *this;
}

// Count includes the added zero, so "ab" gives count 3.
TTiffIfd& TTiffIfd::Ascii(uint16_t tag, const std::string& text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return Raw(tag, 2, static_cast<uint32_t>(bytes.size()), bytes);
}

TTiffIfd& TTiffIfd::Raw(uint16_t tag, uint16_t type, uint32_t count, std::vector<uint8_t> bytes) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kData;
  item->Tag = tag;
  item->Type = type;
  item->Count = count;
  item->Bytes = std::move(bytes);
  fItems.push_back(item);
  return *this;
}

TTiffIfd& TTiffIfd::Entry(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kEntry;
  item->Tag = tag;
  item->Type = type;
  item->Count = count;
  item->Value = value;
  fItems.push_back(item);
  return *this;
}

// The sub-directory is copied, so items added to sub later are not written.
TTiffIfd& TTiffIfd::SubIfd(uint16_t tag, const TTiffIfd& sub) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kSub;
  item->Tag = tag;
  item->Type = 4;
  item->Count = 1;
  item->Sub = std::make_shared<TTiffIfd>(sub);
  fItems.push_back(item);
  return *this;
}

TTiffIfd& TTiffIfd::Strips(std::vector<std::vector<uint8_t>> strips) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kArray;
  item->Tag = 273;
  item->CountTag = 279;
  item->Parts = std::move(strips);
  fItems.push_back(item);
  return *this;
}

// Reuses the strip layout and only swaps in the tile tags.
TTiffIfd& TTiffIfd::Tiles(std::vector<std::vector<uint8_t>> tiles) {
  Strips(std::move(tiles));
  fItems.back()->Tag = 324;
  fItems.back()->CountTag = 325;
  return *this;
}

TTiffIfd& TTiffIfd::Block(uint16_t tag, std::vector<uint8_t> bytes, uint16_t lengthTag) {
  auto item = std::make_shared<TItem>();
  item->Kind = TItem::kBlock;
  item->Tag = tag;
  item->CountTag = lengthTag;
  item->Bytes = std::move(bytes);
  fItems.push_back(item);
  return *this;
}

TTiffIfd& TTiffIfd::NextOffset(uint32_t offset) {
  fNext = offset;
  return *this;
}

TTiffIfd& TTiffIfd::EntryCountOverride(uint16_t count) {
  fCount = count;
  return *this;
}

TTiffBuilder& TTiffBuilder::Add(const TTiffIfd& ifd) {
  fIfds.push_back(ifd);
  return *this;
}

TTiffBuilder& TTiffBuilder::Version(uint16_t version) {
  fVersion = version;
  return *this;
}

TTiffBuilder& TTiffBuilder::FirstOffset(uint32_t offset) {
  fFirst = offset;
  return *this;
}

// The header is the byte-order mark twice, the version, and a first-directory word at offset 4.
// That word is patched with the first directory's offset, or with fFirst when it is set. Each
// later directory's offset goes into the previous directory's next-offset word.
std::vector<uint8_t> TTiffBuilder::Build() const {
  TWriter writer(fLittleEndian);
  writer.fOut = {static_cast<uint8_t>(fLittleEndian ? 'I' : 'M'),
                 static_cast<uint8_t>(fLittleEndian ? 'I' : 'M')};
  writer.Put(fVersion, 2);
  writer.Put(0, 4);
  size_t previousNext = 4;
  bool first = true;
  for (const auto& ifd : fIfds) {
    const auto [at, nextPos] = writer.WriteIfd(ifd);
    // A chain link already set by an override stays as it is.
    const bool overridden = !first && fIfds[&ifd - fIfds.data() - 1].NextOverride().has_value();
    if (first) {
      writer.PutAt(previousNext, fFirst.value_or(at), 4);
    } else if (!overridden) {
      writer.PutAt(previousNext, at, 4);
    }
    first = false;
    previousNext = nextPos;
  }
  // With no directories the header word stays 0 unless FirstOffset was called.
  if (fIfds.empty() && fFirst) writer.PutAt(4, *fFirst, 4);
  return writer.fOut;
}

// Plain concatenation: offsets inside tiff are not shifted, so they stay relative to the TIFF
// header.
std::vector<uint8_t> Prepend(const std::vector<uint8_t>& prefix, const std::vector<uint8_t>& tiff) {
  std::vector<uint8_t> out = prefix;
  out.insert(out.end(), tiff.begin(), tiff.end());
  return out;
}

}  // namespace tw::test
