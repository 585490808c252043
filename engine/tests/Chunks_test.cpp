// Long values in pieces: AppendChunk, GetChunk and FieldSize of a
// recordset's Memo and Long Binary fields. Each piece's answer is read
// twice, from the copy buffer during the edit and from the stored row after
// Update (SQLite's blob I/O), and both must agree; a few megabytes go
// through a closed and reopened file; a snapshot reads from its rows.
#include <cstring>
#include <random>

#include "engine/tests/EngineFixture.h"

namespace enginetest {
namespace {

// A piece given to AppendChunk: text (a BSTR, any UTF-16), bytes (an array
// of bytes) or Null.
struct Piece {
  enum class Kind { Text, Bytes, Null } kind;
  std::u16string text;
  std::string bytes;
};
Piece T(std::u16string text) { return {Piece::Kind::Text, std::move(text), {}}; }
Piece B(std::string bytes) { return {Piece::Kind::Bytes, {}, std::move(bytes)}; }
const Piece kNull{Piece::Kind::Null, {}, {}};

OwnedVariant VariantOf(const Piece& piece) {
  VARIANT v;
  VariantInit(&v);
  switch (piece.kind) {
    case Piece::Kind::Text:
      v.vt = VT_BSTR;
      v.bstrVal = SysAllocStringLen(piece.text.data(), static_cast<UINT>(piece.text.size()));
      break;
    case Piece::Kind::Bytes: {
      SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(piece.bytes.size()));
      void* data = nullptr;
      SafeArrayAccessData(array, &data);
      if (!piece.bytes.empty()) std::memcpy(data, piece.bytes.data(), piece.bytes.size());
      SafeArrayUnaccessData(array);
      v.vt = VT_ARRAY | VT_UI1;
      v.parray = array;
      break;
    }
    case Piece::Kind::Null: v.vt = VT_NULL; break;
  }
  return OwnedVariant::Adopt(v);
}

// What GetChunk gave: "<null>", "T:" and a String's text (UTF-8), "B:" and
// an array's bytes.
std::string Shown(const VARIANT& v) {
  if (v.vt == VT_NULL) return "<null>";
  if (v.vt == VT_BSTR) return "T:" + Utf8FromBstr(v.bstrVal);
  if (v.vt == (VT_ARRAY | VT_UI1)) {
    void* data = nullptr;
    LONG upper = -1;
    SafeArrayGetUBound(v.parray, 1, &upper);
    SafeArrayAccessData(v.parray, &data);
    std::string bytes(static_cast<const char*>(data), static_cast<std::size_t>(upper + 1));
    SafeArrayUnaccessData(v.parray);
    return "B:" + bytes;
  }
  return "<vt " + std::to_string(v.vt) + ">";
}

class ChunksTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    db_ = CreateDatabase("Chunks.mdb");
    DefineTable(db_.get(), "Docs",
                {{"Id", dao::dbLong, 0},
                 {"Memo", dao::dbMemo, 0},
                 {"Blob", dao::dbLongBinary, 0},
                 {"Name", dao::dbText, 20}});
    // One row whose values the first piece of an Edit replaces.
    auto rs = OpenTable(db_.get(), "Docs");
    ASSERT_EQ(rs->AddNew(), S_OK);
    Put(rs.get(), "Id", OwnedVariant::I4(1));
    Put(rs.get(), "Memo", OwnedVariant::Text("old text"));
    Put(rs.get(), "Blob", VariantOf(B("old")));
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  }
  void TearDown() override {
    db_.Reset();
    EngineTest::TearDown();
  }

  void Put(dao::Recordset* rs, const char* field, const OwnedVariant& value) {
    ASSERT_EQ(rs->put_Collect(OwnedVariant::Text(field).get(), value.get()), S_OK) << LastErrorDescription();
  }
  static ComPtr<dao::Field> FieldOf(dao::Recordset* rs, const char* name) {
    ComPtr<dao::Fields> fields;
    ComPtr<dao::Field> field;
    EXPECT_EQ(rs->get_Fields(fields.Out()), S_OK);
    EXPECT_EQ(fields->get_Item(OwnedVariant::Text(name).get(), field.Out()), S_OK);
    return field;
  }
  // GetChunk's answer, or "<error n>".
  static std::string Chunk(dao::Field* field, long offset, long bytes) {
    OwnedVariant piece;
    const HRESULT hr = field->GetChunk(offset, bytes, piece.Out());
    return FAILED(hr) ? "<error " + std::to_string(Dao(hr)) + ">" : Shown(piece.get());
  }
  // FieldSize, or minus the error's number.
  static long Size(dao::Field* field) {
    LONG size = 0;
    const HRESULT hr = field->FieldSize(&size);
    return FAILED(hr) ? -static_cast<long>(Dao(hr)) : size;
  }

  ComPtr<dao::Database> db_;
};

TEST_F(ChunksTest, PiecesJoinAndReadBackAlikeFromTheBufferAndTheRow) {
  struct Read {
    long offset, bytes;
    std::string expected;
  };
  struct Case {
    const char* what;
    const char* field;
    std::vector<Piece> pieces;
    std::vector<Read> reads;
    long size;
  };
  const std::vector<Case> cases = {
      {"Long Binary: the first piece replaces the value, later ones add",
       "Blob",
       {B("ab"), B("cd")},
       {{0, 100, "B:abcd"}, {1, 2, "B:bc"}, {3, 10, "B:d"}, {4, 1, "<null>"}, {9, 1, "<null>"}, {0, 0, "<null>"}},
       4},
      {"Memo: text, read in pieces of whole characters",
       "Memo",
       {T(u"Z\u00FC"), T(u"rich")},
       {{0, 100, "T:Z\u00FCrich"}, {0, 2, "T:Z\u00FC"}, {1, 1, "T:\u00FC"}, {2, 1, "<null>"}, {2, 2, "T:r"}},
       7},
      {"Memo: a surrogate pair cut between two pieces",
       "Memo",
       {T(u"a\xD83D"), T(u"\xDE00" u"b")},
       {{0, 100, "T:a\U0001F600b"}, {1, 1, "T:\U0001F600"}, {2, 3, "<null>"}, {2, 4, "T:b"}},
       6},
      {"Memo: bytes are its UTF-8", "Memo", {B("h\xC3\xA9")}, {{0, 10, "T:h\u00E9"}}, 3},
      {"Long Binary: a String goes in as its UTF-8", "Blob", {T(u"\u00E9")}, {{0, 10, "B:\xC3\xA9"}}, 2},
      {"Null as the first piece makes the field Null", "Memo", {kNull}, {{0, 10, "<null>"}}, 0},
      {"Null as a later piece adds nothing", "Blob", {B("x"), kNull, B("y")}, {{0, 10, "B:xy"}}, 2},
  };
  // In one transaction no commit lets go of what a case read before its
  // write: the write itself must make the reads after it see the new value.
  ASSERT_EQ(db_->BeginTrans(), S_OK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto rs = OpenTable(db_.get(), "Docs");
    auto field = FieldOf(rs.get(), c.field);
    // The row's value (what the case before left) read first: the pieces
    // read after Update are the new value's.
    EXPECT_GE(Size(field.get()), 0);
    ASSERT_EQ(rs->Edit(), S_OK);
    for (const Piece& piece : c.pieces)
      ASSERT_EQ(field->AppendChunk(VariantOf(piece).get()), S_OK) << LastErrorDescription();
    for (int stage = 0; stage < 2; ++stage) {
      SCOPED_TRACE(stage == 0 ? "the copy buffer" : "the stored row");
      for (const Read& read : c.reads)
        EXPECT_EQ(Chunk(field.get(), read.offset, read.bytes), read.expected) << read.offset;
      EXPECT_EQ(Size(field.get()), c.size);
      if (stage == 0) {
        ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
      }
    }
    ASSERT_EQ(rs->Close(), S_OK);
  }
  // A recordset that read the row sees another recordset's writes of it.
  auto reader = OpenTable(db_.get(), "Docs");
  auto writer = OpenTable(db_.get(), "Docs");
  auto memo = FieldOf(reader.get(), "Memo");
  auto theirs = FieldOf(writer.get(), "Memo");
  EXPECT_EQ(Chunk(memo.get(), 0, 10), "<null>");
  for (const char16_t* text : {u"mine", u"theirs"}) {
    ASSERT_EQ(writer->Edit(), S_OK);
    ASSERT_EQ(theirs->AppendChunk(VariantOf(T(text)).get()), S_OK);
    ASSERT_EQ(writer->Update(), S_OK);
    EXPECT_EQ(Chunk(memo.get(), 0, 10), "T:" + Utf16ToUtf8(text));
  }
  ASSERT_EQ(db_->CommitTrans(), S_OK);
}

TEST_F(ChunksTest, RefusesWhatDaoRefuses) {
  auto rs = OpenTable(db_.get(), "Docs");
  auto memo = FieldOf(rs.get(), "Memo");
  auto name = FieldOf(rs.get(), "Name");
  auto id = FieldOf(rs.get(), "Id");
  const OwnedVariant text = OwnedVariant::Text("new");

  // Only Memo and Long Binary fields.
  EXPECT_EQ(Chunk(id.get(), 0, 1), "<error 3259>");
  EXPECT_EQ(Size(name.get()), -3259);
  ASSERT_EQ(rs->Edit(), S_OK);
  EXPECT_EQ(Dao(name->AppendChunk(text.get())), dao::errInvalidFieldType);
  // Data is a String or bytes; the range is not negative.
  EXPECT_EQ(Dao(memo->AppendChunk(OwnedVariant::I4(5).get())), dao::errConversion);
  EXPECT_EQ(Chunk(memo.get(), -1, 1), "<error 3001>");
  // Bytes given to a Memo must be UTF-8: Update refuses and the edit stays.
  ASSERT_EQ(memo->AppendChunk(VariantOf(B("ok \xFF")).get()), S_OK);
  EXPECT_EQ(Dao(rs->Update()), dao::errConversion);
  SHORT mode = 0;
  ASSERT_EQ(rs->get_EditMode(&mode), S_OK);
  EXPECT_EQ(mode, dao::dbEditInProgress);

  // CancelUpdate and a move drop the pieces.
  ASSERT_EQ(rs->CancelUpdate(), S_OK);
  EXPECT_EQ(Chunk(memo.get(), 0, 100), "T:old text");
  ASSERT_EQ(rs->Edit(), S_OK);
  ASSERT_EQ(memo->AppendChunk(text.get()), S_OK);
  ASSERT_EQ(rs->MoveFirst(), S_OK);
  EXPECT_EQ(Chunk(memo.get(), 0, 100), "T:old text");

  // Without AddNew or Edit: 3020; without a current record either: 3021.
  EXPECT_EQ(Dao(memo->AppendChunk(text.get())), dao::errUpdateWithoutAddNew);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  ASSERT_TRUE(Eof(rs.get()));
  EXPECT_EQ(Dao(memo->AppendChunk(text.get())), dao::errNoCurrentRecord);
  EXPECT_EQ(Chunk(memo.get(), 0, 1), "<error 3021>");
  EXPECT_EQ(Size(memo.get()), -3021);
}

TEST_F(ChunksTest, MegabytesWrittenInPiecesReadBackExactlyAfterReopening) {
  std::string blob(4 << 20, '\0');
  std::mt19937 random(7);
  for (char& byte : blob) byte = static_cast<char>(random());
  std::u16string text;
  for (int i = 0; i < 100000; ++i) text += u"Gr\u00FC\u00DFe \xD83D\xDE00 ";
  const std::string utf8 = Utf16ToUtf8(text);
  {
    auto rs = OpenTable(db_.get(), "Docs");
    ASSERT_EQ(rs->AddNew(), S_OK);
    Put(rs.get(), "Id", OwnedVariant::I4(2));
    auto memo = FieldOf(rs.get(), "Memo");
    auto bytes = FieldOf(rs.get(), "Blob");
    for (std::size_t at = 0; at < blob.size(); at += 64 << 10)
      ASSERT_EQ(bytes->AppendChunk(VariantOf(B(blob.substr(at, 64 << 10))).get()), S_OK);
    // Pieces of 1000 units cut some pairs in two.
    for (std::size_t at = 0; at < text.size(); at += 1000)
      ASSERT_EQ(memo->AppendChunk(VariantOf(T(text.substr(at, 1000))).get()), S_OK);
    ASSERT_EQ(rs->Update(), S_OK) << LastErrorDescription();
  }
  db_.Reset();
  db_ = OpenDatabase("Chunks.mdb");
  auto rs = OpenTable(db_.get(), "Docs");
  ASSERT_EQ(rs->MoveLast(), S_OK);
  auto memo = FieldOf(rs.get(), "Memo");
  auto bytes = FieldOf(rs.get(), "Blob");

  ASSERT_EQ(Size(bytes.get()), static_cast<long>(blob.size()));
  std::string blobRead;
  for (long at = 0; at < Size(bytes.get()); at += 64 << 10) blobRead += Chunk(bytes.get(), at, 64 << 10).substr(2);
  EXPECT_TRUE(blobRead == blob);

  // Read in pieces of 1000 bytes, which cut characters: each comes whole
  // in one piece.
  ASSERT_EQ(Size(memo.get()), static_cast<long>(utf8.size()));
  std::string textRead;
  for (long at = 0; at < Size(memo.get()); at += 1000) {
    const std::string piece = Chunk(memo.get(), at, 1000);
    if (piece != "<null>") textRead += piece.substr(2);
  }
  EXPECT_TRUE(textRead == utf8);
  // Another row's pieces are its own.
  ASSERT_EQ(rs->MovePrevious(), S_OK);
  EXPECT_EQ(Chunk(memo.get(), 0, 3), "T:old");
  EXPECT_EQ(Size(bytes.get()), 3);
}

TEST_F(ChunksTest, SnapshotReadsPiecesOfItsRows) {
  {
    auto rs = OpenTable(db_.get(), "Docs");
    ASSERT_EQ(rs->AddNew(), S_OK);
    Put(rs.get(), "Id", OwnedVariant::I4(2));
    ASSERT_EQ(rs->Update(), S_OK);
  }
  ComPtr<dao::Recordset> rs;
  ASSERT_EQ(db_->OpenRecordset(OwnedBstr("Docs").get(), OwnedVariant::I2(dao::dbOpenSnapshot).get(), omitted_.get(),
                               rs.Out()),
            S_OK);
  auto memo = FieldOf(rs.get(), "Memo");
  auto bytes = FieldOf(rs.get(), "Blob");
  EXPECT_EQ(Chunk(memo.get(), 3, 100), "T: text");
  EXPECT_EQ(Chunk(bytes.get(), 1, 1), "B:l");
  EXPECT_EQ(Size(memo.get()), 8);
  EXPECT_EQ(Dao(memo->AppendChunk(OwnedVariant::Text("x").get())), dao::errUpdateWithoutAddNew);
  ASSERT_EQ(rs->MoveNext(), S_OK);
  EXPECT_EQ(Chunk(memo.get(), 0, 10), "<null>");
  EXPECT_EQ(Size(bytes.get()), 0);
}

}  // namespace
}  // namespace enginetest
