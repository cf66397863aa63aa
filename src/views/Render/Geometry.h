#pragma once

namespace orvale::view {

// One drawable piece of a scene entity. The renderer tells the kinds apart by dynamic
// type (OpenGL geometry or painter overlay) and ignores any other kind.
//
// Owned by the entity's geometry list through std::shared_ptr; an adorner or a hit
// point may hold a second reference. UI thread only.
class Geometry
{
public:
    virtual ~Geometry() = default;

    // Releases GPU objects; must be safe to call without a current GL context.
    virtual void FreeGLResources() {}

    // Prepares the piece right before it is drawn. Returns false when the piece cannot
    // be drawn this time (the renderer then skips it); the base has nothing to prepare.
    virtual bool init() { return true; }

    // Drawn in the transparent passes when true, in the opaque passes when false.
    bool transparent = false;
};

} // namespace orvale::view
