/*
 * Turns one array node into an indented XML text by walking it once from the outside in.
 * writeBeamDocument opens the nested elements, writes the array's own properties and calls
 * writeBeam for each beam; every value ends up in writePropertyToStream as a flat "Property"
 * element. The small helpers above fix the number formats and convert the engine's radians,
 * seconds and linear driver gains to the document's units. Elements are closed by position, not by
 * name, so each start needs its matching end in reverse order.
 */
#include "src/export/BeamXmlGenerator.h"

#include "acoustics/core/Decibel.h"
#include "acoustics/math/MathUtil.h"
#include "src/data/Nodes/BeamSpeakerClusterNode.h"

#include <QXmlStreamWriter>

namespace orvale {

namespace {

// Driver delays are held in seconds and written in microseconds: 0.00125 s becomes "1250".
constexpr double kMicrosecondsPerSecond = 1000000.0;

// Fixed notation with one decimal, so a whole number keeps its zero: 30 gives "30.0".
// QString::number ignores the user's locale, so the separator is a point everywhere.
QString fixed1(double value)
{
    return QString::number(value, 'f', 1);
}

// Takes radians, as the node holds its angles; pi/6 gives "30.0". Changes below a tenth of a
// degree are lost in the document.
QString degrees(double radians)
{
    return fixed1(radians * math::kRadToDeg);
}

// Six significant digits without trailing zeros: 2.50 gives "2.5". Large or very small values
// switch to exponent form, so 1234567 gives "1.23457e+06".
QString general(double value)
{
    return QString::number(value, 'g', 6);
}

const QString kDegrees = QStringLiteral("Degrees");
const QString kDecibel = QStringLiteral("dB");

// Writes one complete "Beam" element and leaves the writer at the level where it found it. The
// index b must be below numBeams(), which the caller's loop ensures.
void writeBeam(QXmlStreamWriter& writer, const BeamSpeakerClusterNode& array, unsigned b)
{
    const acoustics::BeamSteer::BeamAlgorithm algorithm = array.algorithm(b);
    writer.writeStartElement(QStringLiteral("Beam"));
    writer.writeStartElement(QStringLiteral("Properties"));

    // The index counts from 0, and the -1 marks a property of the whole beam, not of one driver.
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("Index"), QString::number(b), QString(), -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("Algorithm"), getTextForAlgorithm(algorithm),
                                            QString(), -1);
    // The top values come from the node's top rear point and the bottom values from its bottom
    // front point, for the distances here and the angles below alike.
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("DistanceTop"),
                                            general(array.topRearDistance(b)), QStringLiteral("m"), -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("DistanceBottom"),
                                            general(array.bottomFrontDistance(b)), QStringLiteral("m"), -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("AngleTop"), degrees(array.topRearAngle(b)),
                                            kDegrees, -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("AngleBottom"),
                                            degrees(array.bottomFrontAngle(b)), kDegrees, -1);
    // The beam's gain is written as the node gives it, labelled dB, while the driver gains below
    // are converted first.
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("BeamGain"), general(array.gain(b)), kDecibel,
                                            -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("GainShade"),
                                            array.smoothing(b) ? QStringLiteral("On") : QStringLiteral("Off"),
                                            QString(), -1);
    // Which angles appear depends on the algorithm: the symmetrical one gets spread and steer, the
    // asymmetrical one steer only, and the spiral neither. A reader can't count on both properties
    // being there.
    if (algorithm == acoustics::BeamSteer::SymmetricalSpreadSteer)
        BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("SpreadAngle"), degrees(array.spreading(b)),
                                                kDegrees, -1);
    if (algorithm == acoustics::BeamSteer::SymmetricalSpreadSteer ||
        algorithm == acoustics::BeamSteer::AsymmetricalSteer)
        BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("SteerAngle"), degrees(array.steering(b)),
                                                kDegrees, -1);

    // Each driver gives a Delay and then a Gain with the same "driver" number, counted from 0 in
    // the order of the engine's list. The pairs share their names across drivers, so that number
    // alone tells them apart.
    const auto drivers = array.driverInformation(b);
    for (std::size_t d = 0; d < drivers.size(); ++d)
    {
        const int driver = static_cast<int>(d);
        BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("Delay"),
                                                general(drivers[d].delay * kMicrosecondsPerSecond),
                                                QStringLiteral("usec"), driver);
        // The engine keeps each driver's gain as a linear factor; the document
        // carries it in dB, as its units say.
        const double gainDb = acoustics::Decibel::convert(acoustics::Decibel::Unit::Magnitude, drivers[d].gain,
                                                          acoustics::Decibel::Unit::Decibel, 1.0);
        BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("Gain"), general(gainDb), kDecibel, driver);
    }

    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("ArrayEQGain"), general(array.getArrayEqGain(b)),
                                            kDecibel, -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("ArrayEQFrequency"),
                                            general(array.getArrayEqFreq(b)), QStringLiteral("Hz"), -1);
    BeamXmlGenerator::writePropertyToStream(&writer, QStringLiteral("ArrayEQTilt"), general(array.getArrayEqTilt(b)),
                                            QString(), -1);

    writer.writeEndElement(); // Properties
    writer.writeEndElement(); // Beam
}

} // namespace

QString getTextForAlgorithm(acoustics::BeamSteer::BeamAlgorithm algorithm)
{
    // These texts are part of the document's format, not display texts, so they must not be
    // translated. A value outside the three cases gives an empty text, and writeBeam then still
    // writes the property, with an empty value.
    switch (algorithm)
    {
    case acoustics::BeamSteer::SymmetricalSpreadSteer:
        return QStringLiteral("Symmetric Gain+Delay");
    case acoustics::BeamSteer::AsymmetricalSteer:
        return QStringLiteral("Asymmetric Delay");
    case acoustics::BeamSteer::AsymmetricalSpiral:
        return QStringLiteral("Asymmetric Spiral");
    default:
        return QString();
    }
}

void BeamXmlGenerator::writePropertyToStream(QXmlStreamWriter* writer, QString const& name, QString const& value,
                                             QString const& units, int driver)
{
    if (writer == nullptr)
        return;
    // The writer keeps an empty element open for attributes until the next write, so the
    // attributes must follow directly. They appear in the order of these calls.
    writer->writeEmptyElement(QStringLiteral("Property"));
    writer->writeAttribute(QStringLiteral("name"), name);
    writer->writeAttribute(QStringLiteral("value"), value);
    // Driver 0 is a real driver and gets its attribute; only negative numbers leave it out.
    if (driver >= 0)
        writer->writeAttribute(QStringLiteral("driver"), QString::number(driver));
    if (!units.isEmpty())
        writer->writeAttribute(QStringLiteral("units"), units);
}

void BeamXmlGenerator::writeBeamDocument(QString& out, std::shared_ptr<BeamSpeakerClusterNode> const& array)
{
    if (!array)
        return;

    // The writer works straight on the caller's string, so the text grows there as elements are
    // written and no copy is needed at the end.
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();

    writer.writeStartElement(QStringLiteral("QLA40"));
    writer.writeStartElement(QStringLiteral("Arrays"));
    writer.writeStartElement(QStringLiteral("Array"));

    writer.writeStartElement(QStringLiteral("Physical"));
    writer.writeStartElement(QStringLiteral("Properties"));
    writePropertyToStream(&writer, QStringLiteral("Pitch"), degrees(array->pitch()), kDegrees, -1);
    writer.writeEndElement(); // Properties
    writer.writeEndElement(); // Physical

    writer.writeStartElement(QStringLiteral("Design"));
    writer.writeStartElement(QStringLiteral("Properties"));
    writePropertyToStream(&writer, QStringLiteral("Name"), QString::fromStdString(array->name()), QString(), -1);
    writePropertyToStream(&writer, QStringLiteral("Comments"), QString::fromStdString(array->userNote()), QString(),
                          -1);
    // The module count is the number of the node's children, whatever kind of node they are.
    writePropertyToStream(&writer, QStringLiteral("ModuleCount"), QString::number(array->children().size()),
                          QString(), -1);
    writer.writeEndElement(); // Properties

    // The document has a level for presets, but the array has one set of beams, so a single preset
    // with a fixed description holds them all.
    writer.writeStartElement(QStringLiteral("Presets"));
    writer.writeStartElement(QStringLiteral("Preset"));
    writer.writeStartElement(QStringLiteral("Properties"));
    writePropertyToStream(&writer, QStringLiteral("Description"), QStringLiteral("preset #1"), QString(), -1);
    writer.writeEndElement(); // Properties

    writer.writeStartElement(QStringLiteral("Beams"));
    // An array without beams still gets its "Beams" element, with nothing inside.
    for (unsigned b = 0; b < array->numBeams(); ++b)
        writeBeam(writer, *array, b);
    writer.writeEndElement(); // Beams

    // Each call closes the innermost open element, so the number of calls must match the starts
    // above; the names beside them are only a guide.
    writer.writeEndElement(); // Preset
    writer.writeEndElement(); // Presets
    writer.writeEndElement(); // Design
    writer.writeEndElement(); // Array
    writer.writeEndElement(); // Arrays
    writer.writeEndElement(); // QLA40
    writer.writeEndDocument();
}

} // namespace orvale
