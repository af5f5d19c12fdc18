#pragma once
// One object in the frame: placed through its parent chain, the state its
// flags select, its dissolve darkened or faded by the camera's blur, and
// the draw its mesh needs (as loaded, its morphing copy, or sprites).
namespace stagwerk {

class MorphCopies;
class ScenePose;
struct Frame;
struct PipelineState;
struct SceneObject;

struct ObjectPass {
  Frame& frame;
  PipelineState& state;
  const ScenePose& pose;  // evaluated with the frame's tracks, composed from its view
  MorphCopies& morphs;
  float time;
  float blurFade;  // 1, or 1 - the blur length under a blurred camera
  bool blurred;
};

void AddObject(ObjectPass& pass, const SceneObject& object);

}  // namespace stagwerk
