var yaw_angle;
pitchGimbal(30);
yaw_angle = 60;
for (var count = 0; count < 6; count++) {
  takePhoto();
  yawRight(yaw_angle, 30);
}
pitchGimbal(-10);
yaw_angle = 60;
for (var count = 0; count < 6; count++) {
  takePhoto();
  yawLeft(yaw_angle, -10);
}
pitchGimbal(-50);
yaw_angle = 90;
for (var count = 0; count < 4; count++) {
  takePhoto();
  yawRight(yaw_angle, -50);
}
pitchGimbal(-90);
takePhoto();
pitchGimbal(0);
