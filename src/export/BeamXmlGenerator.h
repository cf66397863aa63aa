#pragma once

#include "acoustics/beams/BeamSteer.h"

#include <QString>

#include <memory>

class QXmlStreamWriter;

namespace orvale {

class BeamSpeakerClusterNode;

// Writes the beam description of one beam-steering array, the document the DSP
// software receives: the array's pitch, name, note and module count, then per beam
// its aiming geometry, algorithm, gains, angles, per-driver delays and gains and
// its array EQ. Element names, attribute order and number formats are what the DSP
// software reads, so they are fixed. Stateless; UI thread only (it reads the node
// and the array's engine beams).
class BeamXmlGenerator
{
public:
    // Appends the document to out; a null array writes nothing.
    static void writeBeamDocument(QString& out, std::shared_ptr<BeamSpeakerClusterNode> const& array);

    // One empty "Property" element with the attributes "name", "value", then
    // "driver" when driver is 0 or more and "units" when units is not empty.
    static void writePropertyToStream(QXmlStreamWriter* writer, QString const& name, QString const& value,
                                      QString const& units, int driver);
};

// The document's text of a beam algorithm; empty for a value that is no algorithm.
QString getTextForAlgorithm(acoustics::BeamSteer::BeamAlgorithm algorithm);

} // namespace orvale
