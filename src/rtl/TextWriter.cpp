/*
 * Collects CR LF lines in a buffer, writing it to the new file whenever it reaches 65536 bytes and
 * again at Commit.
 */
#include "rtl/TextWriter.h"

namespace rtl {
namespace {

constexpr std::size_t kFlushSize = 1 << 16;

}  // namespace

TTextWriter::TTextWriter(const std::string& path) : file_(sys::CreateReplacement(path)) { buffer_.reserve(kFlushSize); }

TTextWriter::~TTextWriter() { sys::Discard(file_); }

void TTextWriter::WriteLine(const std::string& text) {
    buffer_ += text;
    buffer_ += "\r\n";
    if (buffer_.size() >= kFlushSize) Flush();
}

void TTextWriter::Flush() {
    try {
        sys::WriteAll(file_.file, buffer_.data(), buffer_.size(), file_.target);
    } catch (const EInOutError&) {
        // A failed write removes the new file at once; the target stays as it was.
        sys::Discard(file_);
        throw;
    }
    buffer_.clear();
}

void TTextWriter::Commit() {
    Flush();
    try {
        sys::PutInPlace(file_);
    } catch (const EInOutError&) {
        sys::Discard(file_);
        throw;
    }
}

}  // namespace rtl
