/*
 * Hands out the prefab JSON of the launcher's message box and age notice as raw string literals,
 * which the caller decodes. Each text is a flat list of objects: "parent" ties an object to its
 * owner by id, and {"ref": n} ties a component's field to another component by id. The returned
 * views point at literals, so they stay valid for the whole run and nothing has to be freed. The
 * two texts number their entries separately, but within one text an id must stay unique, and
 * renumbering an entry means changing each parent and ref that names it.
 */
#include "startup/resources/ShellPrefabSources.h"

namespace Launch::ShellPrefabSources {

// Ids: objects and components share one number space. Layout in the UI
// design size (750 x 1334); alignment 4 is the middle centre.
std::string_view BuiltinMsgBox() {
    // The AlertPanel fields refer to component ids, not object ids: 22 and 25 are the Text
    // components of Title and Content, 29 and 36 the two Buttons, 32 and 39 the Text of their
    // labels, 3 the root's Canvas. The buttons hang from the window's bottom centre. With a width
    // of 220 and offsets of 130 and -130, the positive one spans 20 to 240 and the negative one
    // -240 to -20, which leaves 40 between them and 60 to each side of the 600-wide window. Title,
    // message and labels are stored empty.
    return R"json({
  "kilnPrefab": 1,
  "objects": [
    {"id": 1, "name": "BuiltinMsgBox", "components": [
      {"id": 2, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 3, "type": "KilnEngine.Canvas", "fields": {"overrideSorting": true, "sortingOrder": 32767}},
      {"id": 4, "type": "AlertPanel", "fields": {
        "m_Title": {"ref": 22}, "m_Content": {"ref": 25},
        "m_PositiveBtn": {"ref": 29}, "m_PositiveBtnName": {"ref": 32},
        "m_NegativeBtn": {"ref": 36}, "m_NegativeBtnName": {"ref": 39},
        "m_canvas": {"ref": 3}}}]},
    {"id": 5, "parent": 1, "name": "Mask", "components": [
      {"id": 6, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 7, "type": "KilnEngine.UI.Image", "fields": {"color": [0, 0, 0, 0.6], "raycastTarget": true}}]},
    {"id": 8, "parent": 1, "name": "Window", "components": [
      {"id": 9, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [600, 400], "anchoredPosition": [0, 0]}},
      {"id": 10, "type": "KilnEngine.UI.Image", "fields": {"color": [0.12, 0.14, 0.18, 0.96]}}]},
    {"id": 20, "parent": 8, "name": "Title", "components": [
      {"id": 21, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [560, 56],
        "anchoredPosition": [0, -24]}},
      {"id": 22, "type": "KilnEngine.UI.Text", "fields": {
        "text": "", "fontSize": 32, "alignment": 4, "color": [1, 0.9, 0.6, 1], "raycastTarget": false}}]},
    {"id": 23, "parent": 8, "name": "Content", "components": [
      {"id": 24, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [540, 200], "anchoredPosition": [0, 16]}},
      {"id": 25, "type": "KilnEngine.UI.Text", "fields": {
        "text": "", "fontSize": 26, "alignment": 4, "color": [1, 1, 1, 1], "raycastTarget": false}}]},
    {"id": 26, "parent": 8, "name": "PositiveBtn", "components": [
      {"id": 27, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [220, 72],
        "anchoredPosition": [130, 30]}},
      {"id": 28, "type": "KilnEngine.UI.Image", "fields": {"color": [0.2, 0.6, 0.3, 1]}},
      {"id": 29, "type": "KilnEngine.UI.Button", "fields": {"targetGraphic": {"ref": 28}}}]},
    {"id": 30, "parent": 26, "name": "Text", "components": [
      {"id": 31, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 32, "type": "KilnEngine.UI.Text", "fields": {
        "text": "", "fontSize": 28, "alignment": 4, "color": [1, 1, 1, 1], "raycastTarget": false}}]},
    {"id": 33, "parent": 8, "name": "NegativeBtn", "components": [
      {"id": 34, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0], "anchorMax": [0.5, 0], "pivot": [0.5, 0], "sizeDelta": [220, 72],
        "anchoredPosition": [-130, 30]}},
      {"id": 35, "type": "KilnEngine.UI.Image", "fields": {"color": [0.4, 0.4, 0.45, 1]}},
      {"id": 36, "type": "KilnEngine.UI.Button", "fields": {"targetGraphic": {"ref": 35}}}]},
    {"id": 37, "parent": 33, "name": "Text", "components": [
      {"id": 38, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 39, "type": "KilnEngine.UI.Text", "fields": {
        "text": "", "fontSize": 28, "alignment": 4, "color": [1, 1, 1, 1], "raycastTarget": false}}]}
  ]
})json";
}

// The window and texts don't catch the pointer, so a click anywhere reaches
// the full-screen button beneath them.
std::string_view AgeTips() {
    // Sorting order 1000 is below the message box's 32767, so a box raised during the notice lies
    // above it. Inside a raw literal the \n stays two characters, and JSON decoding turns it into
    // the line break between the numbered points; a real line break within a JSON string would be
    // invalid. The title hangs from the window's top edge: offset -28 and height 64 put it 28 to
    // 92 units below that edge. A graphic added to the window needs raycastTarget false as well,
    // or it would take clicks meant for the button.
    return R"json({
  "kilnPrefab": 1,
  "objects": [
    {"id": 1, "name": "AgeTips", "active": false, "components": [
      {"id": 2, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 3, "type": "KilnEngine.Canvas", "fields": {"overrideSorting": true, "sortingOrder": 1000}}]},
    {"id": 4, "parent": 1, "name": "_AnyClickClose", "components": [
      {"id": 5, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0], "anchoredPosition": [0, 0]}},
      {"id": 6, "type": "KilnEngine.UI.Image", "fields": {"color": [0, 0, 0, 0.6], "raycastTarget": true}},
      {"id": 7, "type": "KilnEngine.UI.Button", "fields": {"targetGraphic": {"ref": 6}}}]},
    {"id": 8, "parent": 1, "name": "Window", "components": [
      {"id": 9, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [640, 820], "anchoredPosition": [0, 0]}},
      {"id": 10, "type": "KilnEngine.UI.Image", "fields": {"color": [0.98, 0.95, 0.88, 1], "raycastTarget": false}}]},
    {"id": 11, "parent": 8, "name": "Title", "components": [
      {"id": 12, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "sizeDelta": [600, 64],
        "anchoredPosition": [0, -28]}},
      {"id": 13, "type": "KilnEngine.UI.Text", "fields": {
        "text": "适龄提示", "fontSize": 36, "alignment": 4, "color": [0.35, 0.2, 0.1, 1], "raycastTarget": false}}]},
    {"id": 14, "parent": 8, "name": "Content", "components": [
      {"id": 15, "type": "KilnEngine.RectTransform", "fields": {
        "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [580, 640], "anchoredPosition": [0, -40]}},
      {"id": 16, "type": "KilnEngine.UI.Text", "fields": {
        "text": "1. 本游戏是一款英雄卡牌策略对战游戏，适用于年满12周岁及以上的用户，建议未成年人在家长监护下使用游戏产品。\n2. 本游戏以卡牌组合与回合对战为主要玩法，画面风格卡通，不含血腥、恐怖等不适宜内容。\n3. 本游戏设有用户实名认证系统，认证为未成年人的用户将受到游戏时长和充值额度的限制；游戏中部分玩法和道具需要付费。\n4. 本游戏有助于锻炼策略思考与团队协作能力，请合理安排游戏时间，注意劳逸结合。",
        "fontSize": 26, "alignment": 0, "lineSpacing": 1.3, "color": [0.2, 0.15, 0.1, 1], "raycastTarget": false}}]}
  ]
})json";
}

} // namespace Launch::ShellPrefabSources
