// Every command id of the editor: menu items, toolbar buttons, accelerators
// and context-menu items, the tool buttons of the seven tool toolbars and
// the framework's own commands. The language bundles hold texts, menus and
// accelerators under these numbers, so the values never change. Code names
// a command only through these constants.
#pragma once

namespace sq5::cmd {

// File
inline constexpr int kFileNew = 57600;
// This id is above 32767: in a signed 16-bit variable 57601 would become -7935 and match no
// constant, so ids need an int or an unsigned 16-bit type.
inline constexpr int kFileOpen = 57601;
inline constexpr int kFileSave = 57603;
inline constexpr int kFilePrint = 57607;
// The numbering leaves the 57600 block here, so ids in this section cannot be found by counting on
// from kFileSave.
inline constexpr int kFileClose = 1237;
inline constexpr int kFileSaveAs = 1238;
inline constexpr int kAppExit = 1239;
inline constexpr int kPrintPreview = 1279;
inline constexpr int kPageSetup = 1280;
inline constexpr int kAddSubPattern = 1281;
inline constexpr int kManagementInfo = 1282;
// The run from 20000 upwards is spread over several sections: 20002 is a machine-control command
// and 20003 an edit command. Check a new number against the whole header, not just its own
// section.
inline constexpr int kDxfExport = 20004;
// The print preview's page set-up button and the framework's close of the
// print preview.
inline constexpr int kPreviewPageSetup = 1313;
// In decimal this is 58112, between kNextPane and kStatusBar, which matters when comparing it with
// the other ids here.
inline constexpr int kClosePrintPreview = 0xE300;

// Data transfer
inline constexpr int kFdInput = 1221;
inline constexpr int kFdOutput = 1222;
inline constexpr int kRomInput = 1223;
inline constexpr int kRomTransfer = 1224;
inline constexpr int kRomDelete = 1225;
inline constexpr int kHdInput = 1234;
// The next number, 1236, is kFeed, a sewing tool, so a range test for transfer commands must not
// run past this one.
inline constexpr int kHdOutput = 1235;
inline constexpr int kRomDataList = 1258;
inline constexpr int kHexFileInput = 1283;
inline constexpr int kHexFileTransfer = 1284;
inline constexpr int kMediaInput = 1290;
inline constexpr int kMediaOutput = 1291;

// Edit
inline constexpr int kEditCopy = 57634;
inline constexpr int kEditCut = 57635;
inline constexpr int kEditPaste = 57637;
inline constexpr int kEditUndo = 57643;
inline constexpr int kEditRedo = 57644;
// Does not cover the specific deletes such as kDeleteShapePoint (1165), kDeleteSewing (1173) or
// kDeleteNeedlePoint (1174), which have numbers of their own.
inline constexpr int kDelete = 1133;
inline constexpr int kScale = 1208;
inline constexpr int kRotate = 1209;
inline constexpr int kMirror = 1210;
inline constexpr int kTranslate = 1211;
// Separate from kChangeSewingOrder (1177) and kPerfSewingOrder (20012); a handler or enable rule
// for one of the three does not reach the others.
inline constexpr int kSewingOrderDialog = 20003;
inline constexpr int kCancelFunction = 1277;

// Context menu of the view
inline constexpr int kReverseSewingDirection = 20000;
inline constexpr int kMoveNeedlePointsPopup = 20001;
inline constexpr int kMoveOrigin = 1323;

// View
inline constexpr int kToolbars = 1226;
// The highest value in the header. A table indexed directly by id would need 59394 entries, so a
// switch or a map suits these numbers better.
inline constexpr int kStatusBar = 59393;
inline constexpr int kShowExtents = 1212;
inline constexpr int kZoomIn = 1213;
inline constexpr int kZoomOut = 1214;
inline constexpr int kZoomInitial = 1215;
inline constexpr int kRedisplay = 1216;
inline constexpr int kScaleBar = 1255;
// The neighbours 1256 and 1258 are the keyboard dialog toggle and the ROM data list, so 1255 to
// 1259 is not a range of view commands.
inline constexpr int kNeedlePoints = 1257;
inline constexpr int kElementInfo = 1259;
inline constexpr int kCommandInfo = 1285;
inline constexpr int kNeedlePointTrace = 1315;

// The element pointer
inline constexpr int kPointerFirst = 1227;
// The numbers run first, previous, last, next. Adding one to an id therefore does not lead from a
// step to its opposite.
inline constexpr int kPointerPrevious = 1228;
inline constexpr int kPointerLast = 1229;
inline constexpr int kPointerNext = 1230;

// Showing the tool toolbars
inline constexpr int kShapeBar = 1217;
inline constexpr int kSewingBar = 1218;
inline constexpr int kNeedlePointBar = 1219;
// The ids do not follow the toolbar group numbers: kShapeBar + 3 is this bar, which goes with
// group 4, while group 3 has kSewingChangeBar at 1251. Map group to id explicitly.
inline constexpr int kCommandBar1 = 1220;
inline constexpr int kSewingChangeBar = 1251;
inline constexpr int kCommandBar2 = 1308;
inline constexpr int kPerforationBar = 20015;

// Input aids and other windows
inline constexpr int kDigitizerInput = 1206;
inline constexpr int kKeyboardInput = 1207;
inline constexpr int kKeyboardDialogToggle = 1256;
inline constexpr int kTemplateInput = 1292;
inline constexpr int kImportBitmap = 1293;
inline constexpr int kOnlineConnection = 1294;
inline constexpr int kLayers = 1311;

// Settings
inline constexpr int kDeviceSettings = 1128;
inline constexpr int kPitchLimits = 1129;
inline constexpr int kModelResolution = 1130;
inline constexpr int kEditSize = 1131;
inline constexpr int kClampReverseSettings = 1132;
inline constexpr int kNeedlePointOrder = 1144;
inline constexpr int kElementOrder = 1145;
inline constexpr int kSewingConditions = 1148;
inline constexpr int kDisplayConditions = 1312;

// Help
inline constexpr int kHelpContents = 1153;
inline constexpr int kVersion = 1254;
inline constexpr int kHelpSearch = 57667;
inline constexpr int kHelp = 57670;      // the framework's help key
inline constexpr int kNextPane = 57680;  // the framework's next-pane key

// Tool buttons: shape input (toolbar group 0)
inline constexpr int kPolyline = 1154;
inline constexpr int kArc = 1155;
inline constexpr int kCircle = 1156;
inline constexpr int kPolygon = 1157;
inline constexpr int kOpenSpline = 1158;
inline constexpr int kClosedSpline = 1159;
inline constexpr int kPointData = 1160;
inline constexpr int kClosedCompound = 1161;
inline constexpr int kOpenCompound = 1162;
inline constexpr int kAddShapePoint = 1163;
inline constexpr int kMoveShapePoint = 1164;
inline constexpr int kDeleteShapePoint = 1165;
// Group 0 runs from 1154 to 1165 and resumes here, because 1166 already belongs to group 1.
// Membership of the group has to be tested by list, not by range.
inline constexpr int kSplitShape = 1252;
inline constexpr int kOffsetShape = 1253;
inline constexpr int kChangeShapeKind = 1271;
inline constexpr int kCornerArc = 1272;

// Tool buttons: sewing input (group 1)
inline constexpr int kPointSewing = 1166;
// 1167 is skipped, so the distance from kPointSewing is not the position within the group.
inline constexpr int kNormalSewing = 1168;
inline constexpr int kZigzagSewing = 1169;
inline constexpr int kSatinSewing = 1170;
inline constexpr int kAreaTatami = 1171;
inline constexpr int kBackTack = 1172;
inline constexpr int kDeleteSewing = 1173;
inline constexpr int kFeed = 1236;
inline constexpr int kMultipleSewing = 1246;
inline constexpr int kStaggeredSewing = 1273;
inline constexpr int kRepeatInput = 1300;
inline constexpr int kHorizontalZigzag = 1309;

// Tool buttons: needle-point edits (group 2)
inline constexpr int kDeleteNeedlePoint = 1174;
inline constexpr int kMoveNeedlePoint = 1175;
inline constexpr int kAddNeedlePoint = 1176;
// 1247 to 1249 sit between kMultipleSewing of group 1 and kChangeParameter of group 4.
inline constexpr int kJoinPointSewing = 1247;
inline constexpr int kPointSewingSpeed = 1248;
inline constexpr int kSplitSewingElement = 1249;
inline constexpr int kMovePointGroup = 1274;
inline constexpr int kMovePointGroupKeys = 1275;
inline constexpr int kSplitFeedElement = 20009;

// Tool buttons: sewing changes (group 3)
inline constexpr int kChangeSewingOrder = 1177;
inline constexpr int kChangeSewingAttributes = 1178;
inline constexpr int kChangeSewingPitch = 1179;
inline constexpr int kChangeFeedSpeed = 1180;
// The fifth entry of its group, yet 7 above the first, because the numbering jumps from 1180 to
// 1184.
inline constexpr int kChangeSewingSpeed = 1184;
inline constexpr int kChangeSewingDirection = 1185;
inline constexpr int kDeleteIdenticalPoints = 1310;

// Tool buttons: machine-control commands 1 (group 4)
inline constexpr int kSecondOrigin = 1186;
inline constexpr int kScaleReferencePoint = 1187;
inline constexpr int kStop = 1189;
inline constexpr int kThreadTrim = 1190;
inline constexpr int kClampReverse = 1191;
inline constexpr int kPresserHeight = 1192;
inline constexpr int kExternalOutput = 1193;
inline constexpr int kExternalInput = 1194;
// 1195 and 1196, just before this id, are the marks of group 5, and 1200 is kColourChange of the
// same group. A test for 1186 to 1201 would take all three for group 4.
inline constexpr int kDelay = 1197;
inline constexpr int kOneRotation = 1198;
inline constexpr int kThirdTension = 1199;
inline constexpr int kDeleteMachineCommand = 1201;
inline constexpr int kChangeParameter = 1250;
inline constexpr int kActiveTension = 1295;
inline constexpr int kAreaDivision = 1296;
inline constexpr int kKnifeDrive = 1297;
// Not to be confused with kChangeSewingSpeed (1184) or kPointSewingSpeed (1248), which are tools
// of other groups.
inline constexpr int kSewingSpeed = 1302;
inline constexpr int kPresserIncrement = 1304;
inline constexpr int kMachineStop = 1305;
inline constexpr int kFeedSpeed = 1306;
inline constexpr int kPresserLiftFeed = 20002;
// Not next to its namesake: kActiveTension + 1 is kAreaDivision, so the two tensions must be named
// separately.
inline constexpr int kActiveTension2 = 20005;
inline constexpr int kThicknessDetection = 20006;
inline constexpr int kOption1 = 20007;
inline constexpr int kOption2 = 20008;

// Tool buttons: machine-control commands 2 (group 5)
inline constexpr int kMark1 = 1195;
inline constexpr int kMark2 = 1196;
inline constexpr int kColourChange = 1200;
inline constexpr int kEasingAmount = 1299;
// The perforation group has its own rotation command, kPerfNeedleBarRotation (20014), so code
// meant for both must name both.
inline constexpr int kNeedleBarRotation = 1303;

// Tool buttons: perforation (group 6)
inline constexpr int kPerfSewingDirection = 20011;
inline constexpr int kPerfSewingOrder = 20012;
inline constexpr int kPerfExternalOutput = 20013;
inline constexpr int kPerfNeedleBarRotation = 20014;
// 20015, the number skipped before this one, is kPerforationBar, which shows the toolbar and is
// not one of its buttons.
inline constexpr int kPerfCorrectionPoints = 20016;
inline constexpr int kPerfAutoPattern = 20017;

}  // namespace sq5::cmd
