#pragma once

#include "src/views/Render/Beam.h"
#include "src/views/Render/SpeakerEntity.h"

#include <string>

namespace orvale::view {

// A beam-steering array: one, two or three copies of the module stacked downwards from
// the top module, with the array's module and beam counts, the user's comments and the
// shapes of its two beams.
//
// Created by the editing adapters and shared with the draw lists; owns its two beams.
// UI thread only.
class BeamSpeakerEntity : public SpeakerEntity
{
    Q_OBJECT
    Q_PROPERTY(int numModules READ numModules WRITE setNumModules)
    Q_PROPERTY(int numBeams READ numBeams WRITE setNumBeams)

public:
    BeamSpeakerEntity(const std::string& name, const math::Vec3& centre, int numModules, int numBeams,
                      int quadCount, double rotation, double pitch, const VertexFunction& vertexFn);

    int numModules() const { return m_numModules; }
    // Both writers mark the entity dirty without comparing.
    void setNumModules(int count);
    int numBeams() const { return m_numBeams; }
    void setNumBeams(int count);

    std::string comments() const { return m_comments; }
    void setComments(const std::string& comments) { m_comments = comments; }

    int selectedBeam() const { return m_selectedBeam; }
    // Marks the entity dirty without comparing; the caller passes 0 or 1.
    void setSelectedBeam(int index);

    // Beam 0 or 1; any other index logs and throws std::out_of_range "Invalid beam index".
    Beam* beam(int index);

    bool RebuildGeometry() override;

private:
    int m_numModules;
    int m_numBeams;
    std::string m_comments;
    Beam m_beams[2];
    int m_selectedBeam = 0;
};

} // namespace orvale::view
