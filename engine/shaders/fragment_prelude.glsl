
#define host 0
#define gl_Position uv2xy(uv)
#define gl_FragCoord uv2xy(uv)
#define gl_FragColor outColor
#define INPUT_LAYER_INDEX -1
#define OUTPUT_LAYER_INDEX -2
out vec4 outColor;
in vec2 uv;
uniform float slider[10];
uniform float angle[10];
uniform bool checkbox[10];
uniform vec2 point[10];
uniform vec3 point3d[10];
uniform vec4 color[10];
uniform sampler2D layer[10];
uniform vec2 layerResolution[10];
uniform sampler2D inLayer;
uniform sampler2D outLayer;
uniform float time;
uniform float fps;
uniform float width;
uniform float height;
uniform vec2 origin;
uniform vec2 resolution;


// A read at the pixel's own coordinate returns that texel exactly: the
// interpolated uv lands a little off the centre, and a linear filter would
// blend the neighbours in. Bit n of qv_exactSamplers (put in front of this
// text for each pass) is set where that can happen for the sampler on unit n:
// a texture of the frame's size under a filter that blends. Both tests fold
// away wherever the compiler can decide them (a constant bit, a coordinate
// that is uv itself), leaving one texture access.
vec4 qv_sample(sampler2D s,int unit,vec2 coord)
{
if((qv_exactSamplers>>unit&1)==0) return texture(s,coord);
ivec2 size=textureSize(s,0);
if(coord-uv==vec2(0.0)) return texelFetch(s,min(ivec2(coord*vec2(size)),size-1),0);
return texture(s,coord);
}

vec4 getColor(int layerId,vec2 coord)
{
if(layerId==INPUT_LAYER_INDEX) return qv_sample(inLayer,0,coord);
if(layerId==OUTPUT_LAYER_INDEX) return qv_sample(outLayer,1,coord);
if(layerId==0) return qv_sample(layer[0],2,coord);
if(layerId==1) return qv_sample(layer[1],3,coord);
if(layerId==2) return qv_sample(layer[2],4,coord);
if(layerId==3) return qv_sample(layer[3],5,coord);
if(layerId==4) return qv_sample(layer[4],6,coord);
if(layerId==5) return qv_sample(layer[5],7,coord);
if(layerId==6) return qv_sample(layer[6],8,coord);
if(layerId==7) return qv_sample(layer[7],9,coord);
if(layerId==8) return qv_sample(layer[8],10,coord);
if(layerId==9) return qv_sample(layer[9],11,coord);
return vec4(0.0);
}

vec4 getColor(vec2 coord)
{
return qv_sample(inLayer,0,coord);
}

vec2 uv2xy(vec2 myuv){
return myuv*resolution;
}

vec2 xy2uv(vec2 myxy){
return myxy/resolution;
}

