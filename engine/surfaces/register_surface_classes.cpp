/*
 * Calls the stream-factory registration of eleven classes in turn: the base patch, three triangle,
 * three rectangle and three cylinder variants, and the mesh. Because this one function names them
 * all, any executable that calls it keeps every one of them.
 */
#include "engine/surfaces/register_surface_classes.h"

#include "engine/surfaces/bezier_cylinder.h"
#include "engine/surfaces/bezier_cylinder2.h"
#include "engine/surfaces/bezier_cylinder3.h"
#include "engine/surfaces/bezier_mesh.h"
#include "engine/surfaces/bezier_patch.h"
#include "engine/surfaces/bezier_rectangle.h"
#include "engine/surfaces/bezier_rectangle2.h"
#include "engine/surfaces/bezier_rectangle3.h"
#include "engine/surfaces/bezier_triangle.h"
#include "engine/surfaces/bezier_triangle2.h"
#include "engine/surfaces/bezier_triangle3.h"

namespace zel {

void RegisterSurfaceClasses() {
  // Registering a key again only sets the same entry.
  BezierPatch::RegisterStreamFactory();
  BezierTriangle::RegisterStreamFactory();
  BezierRectangle::RegisterStreamFactory();
  BezierCylinder::RegisterStreamFactory();
  BezierTriangle2::RegisterStreamFactory();
  BezierTriangle3::RegisterStreamFactory();
  BezierRectangle2::RegisterStreamFactory();
  BezierRectangle3::RegisterStreamFactory();
  BezierCylinder2::RegisterStreamFactory();
  BezierCylinder3::RegisterStreamFactory();
  BezierMesh::RegisterStreamFactory();
}

}  // namespace zel
