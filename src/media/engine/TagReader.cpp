/*
 * Reads a sound file's tags and cover picture from a stream, with the format chosen by the
 * lower-cased extension. Every read goes through a BudgetStream, so no size a file claims can make
 * TagLib load more than kTagReadBudget bytes. Each format's reader adds that format's tags to a
 * Merger in order of preference and offers it each embedded picture. Finish then takes each field
 * from the first tag that has it and picks one loudness gain. MIDI files give only a title, taken
 * from the file's bytes by MidiName. Any exception leaves the result empty.
 */
#include "media/engine/TagReader.h"

#include <taglib/aifffile.h>
#include <taglib/apeitem.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <vector>

#include "media/engine/MidiName.h"
#include "media/engine/TagValues.h"
#include "rtl/Ascii.h"
#include "rtl/FilePath.h"

namespace media {

namespace {

// Read-only access to another stream that gives no more than the budget: past it every read
// comes back empty, as at the end of a file, so that no length a file states can make TagLib
// take more than that into memory. The count of reads is bounded as well, so that a file of
// countless tiny chunks cannot make it build lists without end.
class BudgetStream final : public TagLib::IOStream {
public:
    // Holds a reference to the inner stream only, so that stream must outlive this one.
    explicit BudgetStream(TagLib::IOStream& inner) : inner_(inner) {}

    TagLib::FileName name() const override { return inner_.name(); }
    TagLib::ByteVector readBlock(unsigned long length) override {
        // A request larger than what is left, or one past the last allowed read, sets the budget
        // to zero. Every later read then comes back empty, even a small one. For example, with 100
        // bytes left, a request for 200 gives nothing, and so does a following request for 10.
        if (length > bytesLeft_ || readsLeft_ == 0) {
            bytesLeft_ = 0;
            return {};
        }
        --readsLeft_;
        TagLib::ByteVector block = inner_.readBlock(length);
        // Only the bytes actually returned are counted, so a short read near the end of the file
        // costs only what it gave.
        bytesLeft_ -= block.size();
        return block;
    }
    // Writes and changes to the file do nothing, matching readOnly(), so TagLib can never alter
    // the file.
    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return inner_.isOpen(); }
    // Seeking, tell and length pass straight through and cost nothing from the budget; length()
    // reports the inner stream's full size.
    void seek(long offset, Position p) override { inner_.seek(offset, p); }
    void clear() override { inner_.clear(); }
    long tell() const override { return inner_.tell(); }
    long length() override { return inner_.length(); }
    void truncate(long) override {}

private:
    // 65,536 reads in all, shared by every attempt made on one file.
    static constexpr unsigned kReads = 1 << 16;
    TagLib::IOStream& inner_;
    std::size_t bytesLeft_ = kTagReadBudget;
    unsigned readsLeft_ = kReads;
};

std::string_view Bytes(const TagLib::ByteVector& bytes) { return {bytes.data(), bytes.size()}; }

// to8Bit(true) gives the text as UTF-8.
std::string Utf8(const TagLib::String& text) { return text.to8Bit(true); }

// The tags of a file, best first: each value is taken from the first tag that has it.
class Merger {
public:
    explicit Merger(FileTags& out) : out_(out) {}

    // TagLib's properties() is not virtual: each kind of tag has its own, which knows all of
    // its fields, where the base one knows only the few that every tag has.
    template <class Tag>
    void Add(Tag* tag) {
        // Missing tags are skipped, so the order of maps_ is the order of the Add calls, which is
        // the order of preference.
        if (tag) maps_.push_back(tag->properties());
    }

    // The values of the first tag that has `key`.
    TagLib::StringList Values(const char* key) const {
        for (const TagLib::PropertyMap& map : maps_) {
            const auto found = map.find(key);
            // A key whose list is empty in a better tag does not hide a later tag's values for it.
            if (found != map.end() && !found->second.isEmpty()) return found->second;
        }
        return {};
    }
    std::string First(const char* key) const {
        const TagLib::StringList values = Values(key);
        return values.isEmpty() ? std::string() : Utf8(values.front());
    }
    void List(std::vector<std::string>& into, const char* key) const {
        for (const TagLib::String& value : Values(key)) AddTagValue(into, Utf8(value));
    }

    void Finish(bool r128First) {
        TrackTags& tags = out_.tags;
        tags.title = TagText(First("TITLE"));
        List(tags.artists, "ARTIST");
        tags.album = TagText(First("ALBUM"));
        List(tags.albumArtists, "ALBUMARTIST");
        List(tags.genres, "GENRE");
        tags.trackNumber = TagNumber(First("TRACKNUMBER"));
        tags.discNumber = TagNumber(First("DISCNUMBER"));
        const std::optional<double> replayGain = ReplayGainDb(First("REPLAYGAIN_TRACK_GAIN"));
        const std::optional<double> r128 = R128GainDb(First("R128_TRACK_GAIN"));
        // R128 wins when the file is Opus or has no ReplayGain value; otherwise ReplayGain is
        // used. For an Opus file with both, R128 is used and no peak is set. For an MP3 with both,
        // ReplayGain and its track peak are used. With only R128, the peak stays unset.
        if (r128 && (r128First || !replayGain)) {
            out_.gainDb = r128;
        } else if (replayGain) {
            out_.gainDb = replayGain;
            out_.peak = ReplayGainPeak(First("REPLAYGAIN_TRACK_PEAK"));
        }
    }

    // Offers a picture of the given type (3: the front cover); a front cover wins over any other.
    void Picture(std::string_view bytes, int type) {
        const bool front = type == 3;
        // A picture is kept unless one is already held that is a front cover, or the new one is
        // not a front cover. So a later front cover replaces an earlier other picture, but never
        // the reverse. Pictures over kCoverLimit are skipped.
        if ((!out_.cover.empty() && (coverIsFront_ || !front)) || bytes.size() > kCoverLimit) return;
        // Bytes that ImageExtension gives no extension for are not taken as a cover.
        if (ImageExtension(bytes).empty()) return;
        out_.cover.assign(bytes);
        coverIsFront_ = front;
    }

private:
    FileTags& out_;
    std::vector<TagLib::PropertyMap> maps_;
    bool coverIsFront_ = false;
};

void AddPictures(Merger& merger, TagLib::ID3v2::Tag* tag) {
    if (!tag) return;
    // Only APIC frames are looked at; the cast skips any frame that is not a picture frame.
    for (TagLib::ID3v2::Frame* frame : tag->frameListMap()["APIC"])
        if (auto* picture = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame*>(frame))
            merger.Picture(Bytes(picture->picture()), picture->type());
}

void AddPictures(Merger& merger, const TagLib::List<TagLib::FLAC::Picture*>& pictures) {
    for (TagLib::FLAC::Picture* picture : pictures) merger.Picture(Bytes(picture->data()), picture->type());
}

// An APE tag's cover is a binary item: a file name, a zero byte, then the image.
void AddPictures(Merger& merger, TagLib::APE::Tag* tag) {
    if (!tag) return;
    const auto& items = tag->itemListMap();
    const std::pair<const char*, int> covers[] = {{"COVER ART (FRONT)", 3}, {"COVER ART (OTHER)", 0}};
    for (const auto& [key, type] : covers) {
        const auto found = items.find(key);
        if (found == items.end() || found->second.type() != TagLib::APE::Item::Binary) continue;
        const std::string_view data = Bytes(found->second.binaryData());
        // The image is everything after the first zero byte; an item with no zero byte offers
        // nothing.
        const std::size_t zero = data.find('\0');
        if (zero != std::string_view::npos) merger.Picture(data.substr(zero + 1), type);
    }
}

void ReadMpeg(TagLib::IOStream& stream, Merger& merger) {
    // The false argument tells TagLib not to read the audio properties; only the tags are needed.
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return;
    // For MP3, ID3v2 is preferred, then APE, then ID3v1; pictures come only from ID3v2 and APE.
    merger.Add(file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
    merger.Add(file.hasAPETag() ? file.APETag() : nullptr);
    merger.Add(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr);
    AddPictures(merger, file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
    AddPictures(merger, file.hasAPETag() ? file.APETag() : nullptr);
}

void ReadFlac(TagLib::IOStream& stream, Merger& merger) {
    TagLib::FLAC::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!file.isValid()) return;
    // For FLAC, the Vorbis comment is preferred over ID3 tags.
    merger.Add(file.hasXiphComment() ? file.xiphComment() : nullptr);
    merger.Add(file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
    merger.Add(file.hasID3v1Tag() ? file.ID3v1Tag() : nullptr);
    AddPictures(merger, file.pictureList());
    // The FLAC picture blocks are offered before pictures stored in the Vorbis comment, so among
    // non-front pictures a picture block is kept.
    if (file.hasXiphComment()) AddPictures(merger, file.xiphComment()->pictureList());
}

// Ogg holds Vorbis, Opus or FLAC; the first that takes the stream reads it.
bool ReadOgg(TagLib::IOStream& stream, Merger& merger, bool opusFirst) {
    const auto read = [&](auto& file) {
        // A format that cannot parse the stream, or parses it but has no tag, counts as not taking
        // it, and the next format is tried.
        if (!file.isValid() || !file.tag()) return false;
        merger.Add(file.tag());
        AddPictures(merger, file.tag()->pictureList());
        return true;
    };
    const auto opus = [&] {
        // Each attempt starts again at the beginning, because an earlier attempt moved the stream.
        // The budget is not reset, so what a failed attempt read is spent.
        stream.seek(0, TagLib::IOStream::Beginning);
        TagLib::Ogg::Opus::File file(&stream, false);
        return read(file);
    };
    const auto vorbis = [&] {
        stream.seek(0, TagLib::IOStream::Beginning);
        TagLib::Ogg::Vorbis::File file(&stream, false);
        return read(file);
    };
    const auto flac = [&] {
        stream.seek(0, TagLib::IOStream::Beginning);
        TagLib::Ogg::FLAC::File file(&stream, false);
        return read(file);
    };
    // ".opus" files try Opus first; "ogg" and "oga" try Vorbis first. The || stops at the first
    // format that takes the stream.
    return opusFirst ? opus() || vorbis() || flac() : vorbis() || opus() || flac();
}

void ReadWav(TagLib::IOStream& stream, Merger& merger) {
    TagLib::RIFF::WAV::File file(&stream, false);
    if (!file.isValid()) return;
    merger.Add(file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
    // For WAV, ID3v2 is preferred over the RIFF INFO tag, and pictures come only from ID3v2.
    merger.Add(file.hasInfoTag() ? file.InfoTag() : nullptr);
    AddPictures(merger, file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr);
}

void ReadAiff(TagLib::IOStream& stream, Merger& merger) {
    TagLib::RIFF::AIFF::File file(&stream, false);
    // An AIFF file without an ID3v2 tag gives no tags at all.
    if (!file.isValid() || !file.hasID3v2Tag()) return;
    merger.Add(file.tag());
    AddPictures(merger, file.tag());
}

void ReadMidi(TagLib::IOStream& stream, FileTags& out) {
    const long length = stream.length();
    if (length <= 0) return;
    stream.seek(0, TagLib::IOStream::Beginning);
    // The whole file is asked for in one read. When it is larger than the budget, the read comes
    // back empty and MidiName gets no bytes.
    const TagLib::ByteVector file = stream.readBlock((unsigned long)(length));
    out.tags.title = TagText(MidiName(Bytes(file)));
}

}  // namespace

FileTags ReadFileTags(TagLib::IOStream& stream, const std::string& extension) {
    FileTags out;
    try {
        BudgetStream budget(stream);
        Merger merger(out);
        bool opus = false;
        if (extension == "mp3") {
            ReadMpeg(budget, merger);
        } else if (extension == "flac") {
            ReadFlac(budget, merger);
        } else if (extension == "ogg" || extension == "oga" || extension == "opus") {
            opus = extension == "opus";
            ReadOgg(budget, merger, opus);
        } else if (extension == "wav") {
            ReadWav(budget, merger);
        } else if (extension == "aif" || extension == "aiff") {
            ReadAiff(budget, merger);
        } else if (extension == "mid" || extension == "midi" || extension == "rmi") {
            // MIDI returns before Finish, so only the title is set.
            ReadMidi(budget, out);
            return out;
        }
        // Finish runs even when the reader added no tags; every field then stays empty or unset.
        // Unknown extensions arrive here too.
        merger.Finish(opus);
    } catch (...) {  // out of memory: the file has no tags
        // Whatever was filled before the exception is dropped.
        out = {};
    }
    return out;
}

FileTags ReadFileTags(const std::string& path) {
    std::string extension = rtl::ExtractFileExt(path);
    // Same lower-casing as OpenSource, so tags are read for the same extensions that can be
    // played.
    if (!extension.empty()) extension = rtl::AsciiLowerCase(extension.substr(1));
    try {
        // The second argument opens the file read-only.
        TagLib::FileStream stream(path.c_str(), true);
        // A file that cannot be opened gives empty tags, not an error.
        if (!stream.isOpen()) return {};
        return ReadFileTags(stream, extension);
    } catch (...) {
        return {};
    }
}

}  // namespace media
