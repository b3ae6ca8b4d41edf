/*
 * Makes tagged test files in two steps. WriteSine writes stereo float sound through libsndfile,
 * then WriteTags or WriteInfoName reopens the file with TagLib and saves tags of the kind its
 * extension picks. Map converts the UTF-8 properties and PngImage supplies cover bytes. AddPicture
 * and Picture turn those bytes into ID3v2 frames or FLAC pictures, and Check turns a failed save
 * into an exception.
 */
#include "support/TaggedFiles.h"

#include <sndfile.h>
#include <taglib/aifffile.h>
#include <taglib/apetag.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QBuffer>
#include <QImage>
#include <cmath>
#include <stdexcept>

namespace fixtures {

namespace {

TagLib::PropertyMap Map(const Properties& properties) {
    TagLib::PropertyMap map;
    for (const auto& [key, values] : properties) {
        TagLib::StringList list;
        for (const std::string& value : values) list.append(TagLib::String(value, TagLib::String::UTF8));
        // Every value of a key goes into one list, so a key given two values keeps both.
        map.insert(TagLib::String(key, TagLib::String::UTF8), list);
    }
    return map;
}

// Copies the bytes as they are, embedded zeros included, since the length is passed.
TagLib::ByteVector Bytes(const std::string& bytes) { return {bytes.data(), unsigned(bytes.size())}; }

void AddPicture(TagLib::ID3v2::Tag* tag, const std::string& cover) {
    if (cover.empty()) return;
    // Made with new and given to the tag, which owns its frames in TagLib.
    auto* frame = new TagLib::ID3v2::AttachedPictureFrame;
    frame->setType(TagLib::ID3v2::AttachedPictureFrame::FrontCover);
    frame->setMimeType("image/png");
    frame->setPicture(Bytes(cover));
    tag->addFrame(frame);
}

TagLib::FLAC::Picture* Picture(const std::string& cover) {
    auto* picture = new TagLib::FLAC::Picture;
    picture->setType(TagLib::FLAC::Picture::FrontCover);
    picture->setMimeType("image/png");
    picture->setData(Bytes(cover));
    return picture;
}

void Check(bool saved, const std::string& path) {
    if (!saved) throw std::runtime_error("TagLib cannot save " + path);
}

}  // namespace

std::string WriteSine(const std::string& path, int millis, int format, float amplitude, int rate) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
    const long frames = long(millis) * rate / 1000;
    std::vector<float> samples(std::size_t(frames) * 2);
    // Both channels of frame i hold the same sample, and a zero `millis` writes no frames.
    for (long i = 0; i < frames; ++i)
        samples[2 * std::size_t(i)] = samples[2 * std::size_t(i) + 1] =
            amplitude * float(std::sin(2 * M_PI * 1000 * double(i) / rate));
    sf_writef_float(file, samples.data(), frames);
    sf_close(file);
    return path;
}

std::string PngImage(unsigned rgb) {
    // An 8 by 8 image of the one colour, saved as PNG into an in-memory buffer rather than a file.
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

void WriteTags(const std::string& path, const Properties& properties, const std::string& cover, Mp3Tags mp3) {
    // The text after the last dot; with no dot, rfind gives npos and npos + 1 is 0, so the whole
    // path is compared, none matches and the call ends at the throw.
    const std::string extension = path.substr(path.rfind('.') + 1);
    const TagLib::PropertyMap map = Map(properties);
    if (extension == "mp3") {
        TagLib::MPEG::File file(path.c_str());
        // There is no default, so an Mp3Tags value outside the three leaves the switch and reaches
        // the throw after the chain.
        switch (mp3) {
            case Mp3Tags::Id3v2:
                file.ID3v2Tag(true)->setProperties(map);
                AddPicture(file.ID3v2Tag(), cover);
                return Check(file.save(TagLib::MPEG::File::ID3v2), path);
            case Mp3Tags::Ape:
                file.APETag(true)->setProperties(map);
                return Check(file.save(TagLib::MPEG::File::APE), path);
            case Mp3Tags::Id3v1:
                file.ID3v1Tag(true)->setProperties(map);
                return Check(file.save(TagLib::MPEG::File::ID3v1), path);
        }
    } else if (extension == "flac") {
        TagLib::FLAC::File file(path.c_str());
        file.xiphComment(true)->setProperties(map);
        // The picture from Picture is handed to the file, which owns it in TagLib, and an empty
        // cover adds none.
        if (!cover.empty()) file.addPicture(Picture(cover));
        return Check(file.save(), path);
    } else if (extension == "ogg") {
        TagLib::Ogg::Vorbis::File file(path.c_str());
        file.tag()->setProperties(map);
        if (!cover.empty()) file.tag()->addPicture(Picture(cover));
        return Check(file.save(), path);
    } else if (extension == "opus") {
        TagLib::Ogg::Opus::File file(path.c_str());
        file.tag()->setProperties(map);
        if (!cover.empty()) file.tag()->addPicture(Picture(cover));
        return Check(file.save(), path);
    } else if (extension == "wav") {
        TagLib::RIFF::WAV::File file(path.c_str());
        file.ID3v2Tag()->setProperties(map);
        AddPicture(file.ID3v2Tag(), cover);
        return Check(file.save(TagLib::RIFF::WAV::File::ID3v2), path);
    } else if (extension == "aiff") {
        TagLib::RIFF::AIFF::File file(path.c_str());
        file.tag()->setProperties(map);
        AddPicture(file.tag(), cover);
        return Check(file.save(), path);
    }
    throw std::runtime_error("no tags for " + path);
}

void WriteInfoName(const std::string& path, const std::string& name) {
    TagLib::RIFF::WAV::File file(path.c_str());
    // Latin1 keeps each byte of `name` as one character, and only the INFO tag is saved.
    file.InfoTag()->setFieldText("INAM", TagLib::String(name, TagLib::String::Latin1));
    Check(file.save(TagLib::RIFF::WAV::File::Info), path);
}

}  // namespace fixtures
