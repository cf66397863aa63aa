#pragma once

#include "acoustics/beams/BeamSteer.h"
#include "acoustics/beams/IEQData.h"
#include "acoustics/loudspeakers/ZipFile.h"

#include <memory>
#include <string>

namespace juce {
class String;
class XmlElement;
} // namespace juce

namespace orvale::acoustics {

class LoudspeakerImpl;

/// Reads one loudspeaker data file (".orv": a zip archive with "Main.xml", a binary model
/// entry and beam EQ entries) into a prototype loudspeaker for the catalogue.
class LoudspeakerFile
{
public:
    /// The prototype of the file, or an empty pointer when the file is not usable; then
    /// reason (when given) receives why. Raises std::invalid_argument for an unsupported
    /// drawing entity ("Invalid dxf type"), a directivity resolution outside 0.1 to 90
    /// degrees ("Invalid arguments Polar::ctor") and a mounting point with an angle out of
    /// range or a position that is not finite ("Invalid connection yaw", "... roll",
    /// "... pitch", "... position").
    static std::shared_ptr<LoudspeakerImpl> load(const std::string& path, std::string* reason = nullptr);

    /// Replaces the bill of materials by the "Item" lines of the "BOM" element; false only
    /// when the element or the loudspeaker is missing.
    static bool readBOM(const juce::XmlElement* bom, std::shared_ptr<LoudspeakerImpl>& loudspeaker);

    /// Reads the binary model entry into the loudspeaker. False when the stream or the
    /// loudspeaker is missing, or when the entry is truncated or inconsistent (reason, when
    /// given, receives why).
    static bool readSPM(std::unique_ptr<ZipFile::ZipStream> stream, std::shared_ptr<LoudspeakerImpl>& loudspeaker,
                        std::string* reason = nullptr);

    /// Maximum beams, algorithms and their beam EQ tables; false only when the "Beams"
    /// element or the loudspeaker is missing.
    static bool readBeams(ZipFile& archive, const juce::XmlElement* root, const juce::XmlElement* beams,
                          std::shared_ptr<LoudspeakerImpl>& loudspeaker);

    /// The beam EQ table of an entry for algorithm 1 or 3; empty when not read.
    static std::shared_ptr<IEQData> readBeamEQData(BeamSteer::BeamAlgorithm algorithm,
                                                   std::unique_ptr<ZipFile::ZipStream> stream);

    /// The mounting points of the "Connections" element; false only when the element or
    /// the loudspeaker is missing.
    static bool readConnections(const juce::XmlElement* connections, std::shared_ptr<LoudspeakerImpl>& loudspeaker);
};

/// The entry-name prefix of element: the "path" attributes of root, of every element
/// between root and element and of element itself, "\" turned into "/", each level
/// closed by "/".
juce::String buildPath(const juce::XmlElement* root, const juce::XmlElement* element);

} // namespace orvale::acoustics
