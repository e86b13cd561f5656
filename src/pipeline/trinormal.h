// trinormal.h -- TRINORMAL: the view-space corners and plane of a triangle of the face store
// (the pass, the hidden-surface stages).
#pragma once

namespace facet {

struct TriItem;

void back_transform(TriItem *t);          // fills viewpts from proj, once
void compute_plane_normal(TriItem *t);    // unit normal and facing bit, once

}  // namespace facet
