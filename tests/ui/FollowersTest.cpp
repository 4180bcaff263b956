/*
 * Tests small components that place, move or recolour objects from frame to frame. Each test
 * builds its objects, fills the component's fields, sets input or moves a target, and then steps
 * frames, since most effects show up in the component's update and not at the call. Input is a
 * global state that the tests set themselves before a frame. The expected positions are worked out
 * from the camera or the distances in the test.
 */
#include "UIComponentTestSupport.h"

#include "ui/followers/CreateSprite.h"
#include "ui/followers/GravityMove.h"
#include "ui/followers/LineRendererFollowPos.h"
#include "ui/followers/PendingEffect.h"
#include "ui/followers/PositionFollower.h"
#include "ui/followers/ScratchCard.h"

#include "kiln/engine/Input.h"
#include "kiln/engine/assets/Texture2D.h"
#include "kiln/engine/render/Camera.h"
#include "kiln/engine/render/LineRenderer.h"
#include "kiln/engine/render/RenderTexture.h"
#include "kiln/engine/render/SpriteRenderer.h"
#include "kiln/engine/ui/Image.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KilnEngine;
using namespace UITests;

namespace {

class FollowersTest : public UIComponentTest {};

TEST_F(FollowersTest, FollowersSitOnTheTargetOrAlongAnAxisThroughTheCentre) {
    Ref<SceneObject> target = Make("Target");
    target->transform()->set_position({2, 3, 5});
    Ref<Battle::PositionFollower> follower = Make("Follower")->AddComponent<Battle::PositionFollower>();
    follower->set_Target(target->transform());
    // The offset has two parts and shifts x and y; the depth is taken from the target: (2, 3, 5)
    // becomes (3, 2, 5).
    follower->set_Offset({1, -1});
    frames.Step();
    EXPECT_EQ(follower->transform()->position(), Vector3(3, 2, 5));
    target->transform()->set_position({4, 3, 5});
    frames.Step();
    EXPECT_EQ(follower->transform()->position(), Vector3(5, 2, 5)) << "moved with the target";

    target->transform()->set_position({2, 3, 5});
    follower->set_Center(Make("Centre")->transform());
    follower->set_RotationAxisX(-1);
    // Applies the new centre and axis at once, without a frame.
    follower->ForceUpdate();
    // With a centre the follower sits at the target's full distance from it, here the root of 38,
    // about 6.16, in the direction given by the axis. Axis x of -1 puts it straight left and 0
    // straight up. The offset plays no part, and z stays the target's 5.
    const float d = std::sqrt(4.0f + 9.0f + 25.0f);
    EXPECT_EQ(follower->transform()->position(), Vector3(-d, 0, 5));
    follower->set_RotationAxisX(0);
    frames.Step();
    EXPECT_EQ(follower->transform()->position(), Vector3(0, d, 5)) << "with a centre it updates every frame";
}

// Point 0 is the start and point 1 the target plus the offset. Both are world positions, so the
// line has to be in world space, or the holder's own transform would be added. The second round
// shows that the points are set anew after the target moves.
TEST_F(FollowersTest, LinesStayStretchedToTheMovingTarget) {
    Ref<SceneObject> start = Make("Start");
    start->transform()->set_position({1, 1, 0});
    Ref<SceneObject> target = Make("Target");
    Ref<SceneObject> holder = Make("Line");
    Ref<UC::LineRendererFollowPos> follow = holder->AddComponent<UC::LineRendererFollowPos>();
    follow->lineRenderer = holder->AddComponent<LineRenderer>();
    follow->startTrans = start->transform();
    follow->followTarget = target->transform();
    follow->posOffset = {0, 0.5f, 0};
    for (const Vector3 at : {Vector3(3, 0, 0), Vector3(-2, 4, 1)}) {
        target->transform()->set_position(at);
        frames.Step();
        EXPECT_TRUE(follow->lineRenderer->useWorldSpace());
        EXPECT_EQ(follow->lineRenderer->GetPosition(0), Vector3(1, 1, 0));
        EXPECT_EQ(follow->lineRenderer->GetPosition(1), at + Vector3(0, 0.5f, 0));
    }
}

// Here the background may move between x = -0.5 and 0.5. At an anchor, a tilt that would lead
// further out has no effect, while one back inside moves it.
TEST_F(FollowersTest, TiltMovesInsideTheAnchorsAndTheViewStaysCovered) {
    Ref<SceneObject> background = Make("Background");
    Ref<GravityMove> gravity = Make("Gravity")->AddComponent<GravityMove>();
    gravity->m_background = background->transform();
    background->transform()->set_localPosition({-0.5f, 0, 0});
    Input::SetAcceleration({0, 0, 0});
    frames.Step();
    EXPECT_FLOAT_EQ(background->transform()->localPosition().x, -0.5f) << "no tilt at the left anchor: stays";
    background->transform()->set_localPosition({0.5f, 0, 0});
    Input::SetAcceleration({1, 0, 0});
    frames.Step();
    EXPECT_FLOAT_EQ(background->transform()->localPosition().x, 0.5f) << "tilted right at the right anchor: stays";
    Input::SetAcceleration({-1, 0, 0});
    frames.Step();
    // A full tilt to the left takes 0.1 * 3 = 0.3 off in this frame, from 0.5 to 0.2.
    EXPECT_FLOAT_EQ(background->transform()->localPosition().x, 0.5f - 0.1f * 3);

    // A 4-unit background in a 6-unit view is centred.
    Ref<SceneObject> cameraObject = Make("SceneCam");
    cameraObject->set_tag(GravityMove::SceneCameraTag);
    Ref<Camera> camera = cameraObject->AddComponent<Camera>();
    camera->transform()->set_position({0, 0, -10});
    camera->set_aspect(1.0f);
    // The half angle has a tangent of 0.3, so at distance 10 the view reaches 3 units up and down,
    // 6 in height, and with aspect 1 also 6 in width. The factor turns radians into degrees.
    camera->set_fieldOfView(2 * std::atan(0.3f) * 57.2957795f);
    Ref<SpriteRenderer> sprite = background->AddComponent<SpriteRenderer>();
    // At the usual 100 pixels per unit, 400 pixels make the 4 units.
    sprite->set_sprite(Sprite::Create(Object::Create<Texture2D>(400, 400), Rect(0, 0, 400, 400), {0.5f, 0.5f}));
    Ref<GravityMove> covering = Make("Covering")->AddComponent<GravityMove>();
    covering->m_background = background->transform();
    covering->m_renderer = sprite;
    // Zero tilt leaves the centring as the cause of the move from (0.3, 0.2) back to the middle.
    Input::SetAcceleration({0, 0, 0});
    background->transform()->set_localPosition({0.3f, 0.2f, 0});
    frames.Step();
    EXPECT_NEAR(background->transform()->position().x, 0, 1e-4);
    EXPECT_NEAR(background->transform()->position().y, 0, 1e-4);
}

// A mark is made in the frame after isDraw is set, and that frame clears the flag, so it is set
// again before each step. A new mark needs the finger to be more than the set distance from the
// last mark; otherwise the brush is hidden.
TEST_F(FollowersTest, ScratchMarksNeedTheFingerToMoveFarEnough) {
    Ref<SceneObject> cardObject = Make("Card");
    Ref<UC::ScratchCard> card = cardObject->AddComponent<UC::ScratchCard>();
    card->brush = Make("Brush");
    card->brush->transform()->set_position({0, 0, 7});
    card->clean = Make("Clean");
    card->autoWiper = Make("Auto");
    card->rt = Object::Create<RenderTexture>(Screen::width(), Screen::height(), 0);
    Ref<Camera> camera = Make("RtCam")->AddComponent<Camera>();
    camera->set_orthographic(true);
    // Half the screen height as the size makes one world unit equal one pixel, given that the
    // aspect matches the screen. That is why 25 pixels of finger movement become 25 units of brush
    // movement below.
    camera->set_orthographicSize(Screen::height() / 2.0f);
    camera->set_aspect(static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()));
    card->camera = camera;
    card->distance = 20;
    auto touch = [](float x, float y) {
        Touch t;
        t.position = {x, y};
        Input::SetTouches({t});
    };
    touch(100, 100);
    card->isDraw = true;
    frames.Step();
    const Vector3 first = card->brush->transform()->position();
    EXPECT_TRUE(card->brush->activeSelf());
    EXPECT_FLOAT_EQ(first.z, 7) << "the brush keeps its depth";
    EXPECT_FALSE(card->isDraw);

    touch(110, 100);
    card->isDraw = true;
    frames.Step();
    EXPECT_FALSE(card->brush->activeSelf()) << "10 px: no new mark";
    // This is 15 pixels from the touch before but 25 from the last mark at 100. It draws, so the
    // distance of 20 is measured from the mark and not from the skipped touch.
    touch(125, 100);
    card->isDraw = true;
    frames.Step();
    EXPECT_TRUE(card->brush->activeSelf());
    EXPECT_NEAR(card->brush->transform()->position().x - first.x, 25, 1e-3);

    // Clean() moves the wiper to its start at -11 at once, while the clean object waits for the
    // next frame, is active during it and goes off in the one after.
    card->Clean();
    EXPECT_FLOAT_EQ(card->autoWiper->transform()->localPosition().x, -11);
    frames.Step();
    EXPECT_TRUE(card->clean->activeSelf());
    frames.Step();
    EXPECT_FALSE(card->clean->activeSelf()) << "one frame only";

    card->AutoScratch(1.0f);
    // The wipe from -11 to 0 takes one second; the extra 0.2 lets its last step land.
    frames.StepSeconds(1.2);
    EXPECT_NEAR(card->autoWiper->transform()->localPosition().x, 0, 1e-3);
}

TEST_F(FollowersTest, PendingColoursTravelOnePlaceEachInterval) {
    Ref<SceneObject> canvasObject(MakeCanvas()->Owner());
    const Color colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
    Ref<SceneObject> row = MakeRect("Row", canvasObject);
    // The row stays inactive while the graphics and times are filled in, so the effect starts with
    // a complete list when the row is switched on.
    row->SetActive(false);
    Ref<UC::PendingEffect> effect = row->AddComponent<UC::PendingEffect>();
    for (const Color& colour : colours) {
        Ref<UI::Image> image = MakeRect("Cell", row)->AddComponent<UI::Image>();
        image->set_color(colour);
        effect->_graphics.push_back(image);
    }
    effect->_interval = 0.1f;
    effect->_lerpTime = 0.0f;
    row->SetActive(true);
    frames.Step();
    // Each graphic takes the colour of the next one and the last takes that of the first. After
    // two intervals graphic 0 shows colour 2.
    EXPECT_EQ(effect->_graphics[0]->color(), colours[1]);
    EXPECT_EQ(effect->_graphics[1]->color(), colours[2]);
    EXPECT_EQ(effect->_graphics[2]->color(), colours[0]);
    frames.Step();
    EXPECT_EQ(effect->_graphics[0]->color(), colours[2]);
    // With no time passed and no easing time, a plain division would be 0 / 0 and spoil the
    // colours.
    frames.StepBy(0.0f);
    EXPECT_EQ(effect->_graphics[0]->color(), colours[2]) << "a zero frame with no easing time stays exact";
}

TEST_F(FollowersTest, CreatedSpritesShowTheTextureAtTheFixedSize) {
    Ref<SceneObject> object = Make("Backdrop");
    Ref<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    Ref<CreateSprite> create = object->AddComponent<CreateSprite>();
    // The texture is set before the first frame, which is when the sprite is made. The scale
    // follows from 812 * 2 = 1624 and 300 * 2.5 = 750, so a texture of another size would get
    // other factors.
    create->tex = Object::Create<Texture2D>(812, 300);
    frames.Step();
    ASSERT_TRUE(create->mySprite);
    EXPECT_EQ(renderer->sprite(), create->mySprite);
    EXPECT_EQ(object->transform()->localScale(), Vector3(2.0f, 2.5f, 1.0f));
}

} // namespace
