/*
 * Holds the module count, beam count and two beams of an array and draws its modules as a downward
 * stack. The count setters and setSelectedBeam mark the entity dirty, and RebuildGeometry then
 * redraws the stack from the module outline.
 */
#include "src/views/Render/BeamSpeakerEntity.h"

#include "src/data/Logging/DuskwingLogger.h"

#include <stdexcept>

namespace orvale::view {

BeamSpeakerEntity::BeamSpeakerEntity(const std::string& name, const math::Vec3& centre, int numModules,
                                     int numBeams, int quadCount, double rotation, double pitch,
                                     const VertexFunction& vertexFn)
    : SpeakerEntity(name, centre, rotation, pitch, quadCount, vertexFn)
    , m_numModules(numModules)
    , m_numBeams(numBeams)
{
    MarkDirty();
}

void BeamSpeakerEntity::setNumModules(int count)
{
    m_numModules = count;
    MarkDirty();
}

void BeamSpeakerEntity::setNumBeams(int count)
{
    m_numBeams = count;
    MarkDirty();
}

void BeamSpeakerEntity::setSelectedBeam(int index)
{
    m_selectedBeam = index;
    MarkDirty();
}

Beam* BeamSpeakerEntity::beam(int index)
{
    if (index == 0 || index == 1)
        return &m_beams[index];
    const std::out_of_range error("Invalid beam index");
    DuskwingLogger::instance()->logStdEx(error, __FILE__, __func__, __LINE__);
    throw error;
}

bool BeamSpeakerEntity::RebuildGeometry()
{
    // Without this each rebuild would add its modules on top of the previous ones.
    ClearGeometries();
    const double h = outline().box.Max().z - outline().box.Min().z;
    // A count other than 1 or 2 draws three modules, so 0 and 7 look alike; the stored count is
    // unchanged.
    const int modules = m_numModules == 1 || m_numModules == 2 ? m_numModules : 3;
    // Each copy sits one module height lower: a height of 0.5 gives offsets 0, -0.5 and -1.
    for (int i = 0; i < modules; ++i)
        AddEdgedQuads(outline(), i, math::Vec3(0.0, 0.0, -h * i));
    return true;
}

} // namespace orvale::view
