// Min-multiply compositing: one quad over the whole target.
attribute vec2 position;
attribute vec2 inputTextureCoordinate;
attribute vec2 paperTextureCoordinate;
uniform mat4 MVP;
varying highp vec2 textureCoordinate;
varying highp vec2 paperCoordinate;

void main() {
    textureCoordinate = inputTextureCoordinate;
    paperCoordinate = paperTextureCoordinate;
    gl_Position = MVP * vec4(position, 0.0, 1.0);
}
